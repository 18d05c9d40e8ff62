#!/usr/bin/env python3
"""The window's memory over many answered questions, beside the bare SDL2 program, under Xvfb.

The game plays a pack whose 1000 names are all the same (the demo pictures, one name), so that
key 1 is always right: per question `xdotool key 1`, a click where an interstitial's close
button would be (nothing of the game screen is there), then Return for the next question. Each
renderer (SDL's default, and SDL_RENDER_DRIVER=software) plays on an Xvfb of its own, both at
once. VmRSS and VmHWM are read from /proc at every checkpoint; the bare program's VmHWM with its
one frame is the yardstick. One question takes about 3 s of real animation: 200 take 10 minutes.

  bench/window_memory.py [--build build] [--questions 200] [--every 50] [--out FILE.json]
"""
import argparse
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from whole_process import Xvfb, find_window, prepare_data_dir, vm_hwm_kb  # noqa: E402


def vm(pid):
    out = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("VmRSS:", "VmHWM:")):
                out[line.split(":")[0]] = round(int(line.split()[1]) / 1024, 1)
    return out


def same_name_pack(build, where):
    os.makedirs(where, exist_ok=True)
    with open(os.path.join(where, "roster.tsv"), "w") as f:
        for i in range(1, 1001):
            f.write(f"{i}\tSame Player\n")
    os.symlink(os.path.abspath(os.path.join(build, "content", "players")), os.path.join(where, "players"))


def checkpoint(data):
    try:
        db = sqlite3.connect(f"file:{os.path.join(data, 'progress.db')}?mode=ro", uri=True, timeout=1)
        row = db.execute("SELECT ival FROM kv WHERE key='GAMECHECKPOINT'").fetchone()
        db.close()
        return row[0] if row else 0
    except sqlite3.Error:
        return -1


def key(env, window, k):
    subprocess.run(["xdotool", "key", "--window", window, k], env=env, check=True)


def bare_hwm(build, env):
    p = subprocess.Popen([os.path.join(build, "bench", "bare_sdl")], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    try:
        find_window(env, "bare")
        time.sleep(1.0)
        return round(vm_hwm_kb(p.pid) / 1024, 1)
    finally:
        p.terminate()
        p.wait()


def play(build, pack, renderer, questions, every, results):
    x = Xvfb()
    data = tempfile.mkdtemp(prefix="pq-winmem-")
    game = os.path.join(build, "pitchquiz")
    env = dict(os.environ, DISPLAY=x.display)
    if renderer == "software":
        env["SDL_RENDER_DRIVER"] = "software"
    log = open(os.path.join(data, "game.log"), "w")
    p = None
    try:
        bare = bare_hwm(build, env)
        prepare_data_dir(game, data)
        p = subprocess.Popen([game, "--data-dir", data, "--content", pack], env=env, stdout=log, stderr=log)
        w = find_window(env, "Pitch Quiz")
        time.sleep(3.0)
        key(env, w, "Return")  # the menu's start
        time.sleep(1.6)
        samples = []
        for q in range(1, questions + 1):
            key(env, w, "1")
            time.sleep(1.6)
            subprocess.run(["xdotool", "mousemove", "--window", w, "522", "21", "click", "1"], env=env, check=True)
            time.sleep(0.1)
            key(env, w, "Return")
            time.sleep(1.15)
            if q % every == 0 or q == questions:
                s = dict(vm(p.pid), asked=q, checkpoint=checkpoint(data))
                samples.append(s)
                print(f"window_memory {renderer}: {s}", file=sys.stderr, flush=True)
        last = samples[-1]
        results[renderer] = {"bare_vm_hwm_mb": bare, "samples": samples,
                             "vm_hwm_over_bare_mb": round(last["VmHWM"] - bare, 1),
                             "vm_rss_over_bare_mb": round(last["VmRSS"] - bare, 1)}
    except Exception as err:  # said in the results, so the other renderer's figures still land
        results[renderer] = {"error": str(err)}
    finally:
        if p:
            p.terminate()
            p.wait()
        log.close()
        x.close()
        shutil.rmtree(data, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build"))
    ap.add_argument("--questions", type=int, default=200)
    ap.add_argument("--every", type=int, default=50)
    ap.add_argument("--out", default=None)
    a = ap.parse_args()
    for tool in ("Xvfb", "xdotool", "xdpyinfo"):
        if not shutil.which(tool):
            sys.exit(f"window_memory: {tool} is missing")
    pack = tempfile.mkdtemp(prefix="pq-samepack-")
    try:
        same_name_pack(a.build, pack)
        results = {}
        threads = [threading.Thread(target=play, args=(a.build, pack, r, a.questions, a.every, results))
                   for r in ("default", "software")]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        shutil.rmtree(pack, ignore_errors=True)
    text = json.dumps(results, indent=2)
    print(text)
    if a.out:
        with open(a.out, "w") as f:
            f.write(text + "\n")
    if any("error" in r for r in results.values()):
        sys.exit(1)


if __name__ == "__main__":
    main()
