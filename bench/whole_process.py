#!/usr/bin/env python3
"""Whole-process figures of the game beside the bare SDL2 program, under Xvfb.

Every figure is taken in one run of this script, the game and the bare program side by side, in
the same configuration, once with SDL's default renderer and once with SDL_RENDER_DRIVER=software:

  first frame   process start to the first frame presented (hyperfine; LD_PRELOAD'd probe ends
                each program right after its first SDL_RenderPresent and a pixel read-back);
                three batches side by side, the one with the median ratio
  memory        VmHWM: the window on the game screen with its first question; the bare program
                with its one frame
  idle CPU      CPU time over 10 s: the game screen waiting for an answer, the menu with its
                decorations moving, the bare program's window

and, without a window (headless, manual clock; the renderer's cost excluded):

  memory flat   peak RSS (ru_maxrss) of whole runs that answer 200 and 1000 questions right
  1000 answers  CPU seconds of a run of 1000 right answers (median of 5) and its instructions
                (callgrind), with callgrind_annotate's top entries

  bench/whole_process.py [--build build] [--bare PATH] [--probe PATH] [--out FILE.json]
"""
import argparse
import json
import os
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TICK = os.sysconf("SC_CLK_TCK")


def play_script(questions, win=False):
    lines = ["advance 2.5", "tap @actionStartGame", "advance 1.2"]
    for i in range(questions):
        lines += ["answer right", "advance 1.5"]
        if i + 1 < questions or win:
            lines += ["tap @actionGameNext", "advance 1.1"]
    return "\n".join(lines) + "\n"


def start_button_center():
    """Canvas centre of the menu's button bound to actionStartGame, from the scene file."""
    with open(os.path.join(ROOT, "assets", "scenes", "1-menu.json")) as f:
        scene = json.load(f)

    def walk(nodes, ox, oy):
        for n in nodes:
            x, y, w, h = n.get("rect", [0, 0, 0, 0])
            if "actionStartGame" in n.get("button", {}).get("onClick", ""):
                return ox + x + w // 2, oy + y + h // 2
            found = walk(n.get("children", []), ox + x, oy + y)
            if found:
                return found
        return None

    found = walk(scene["objects"], 0, 0)
    if not found:
        raise RuntimeError("no button bound to actionStartGame in the menu scene")
    return found


def prepare_data_dir(game, data):
    # A second launch, the usual case: the store and its order exist already. The rate prompt
    # (shown from the second launch on) is taken as accepted, so the menu shows only itself.
    subprocess.run([game, "--headless", "--data-dir", data, "--script", "/dev/null"], check=True,
                   stdout=subprocess.DEVNULL)
    db = sqlite3.connect(os.path.join(data, "progress.db"))
    db.execute("INSERT OR REPLACE INTO kv(key, ival, tval) VALUES('RATEUS', 1, NULL)")
    db.commit()
    db.close()
    pin_window(data)


def pin_window(data):
    # The window at the bare program's size (it would open as large as the display holds), so
    # both draw and keep as many pixels.
    with open(os.path.join(data, "window.txt"), "w") as f:
        f.write("x 0\ny 0\nwidth 540\nheight 960\nfullscreen 0\n")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime + stime


def vm_hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Xvfb:
    """A private X server on the first free display (Xvfb says which on -displayfd)."""

    def __init__(self):
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x2000x24", "-nolisten", "tcp"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.display = ":" + self.proc.stdout.readline().strip()
        for _ in range(50):
            if subprocess.run(["xdpyinfo", "-display", self.display], capture_output=True).returncode == 0:
                return
            time.sleep(0.1)
        raise RuntimeError("Xvfb did not start")

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def first_frame(env, game_cmd, bare_cmd, probe, runs, attempts=3):
    # Under load Xvfb now and then refuses a connection ("x11 not available"); such a batch is
    # measured again rather than counted.
    for attempt in range(1, attempts + 1):
        try:
            res = first_frame_once(env, game_cmd, bare_cmd, probe, runs)
            res["attempts"] = attempt
            return res
        except RuntimeError as err:
            if attempt == attempts:
                raise
            print(f"whole_process: first-frame batch {attempt} failed, measuring again: {err}", file=sys.stderr)


def first_frame_once(env, game_cmd, bare_cmd, probe, runs):
    out = tempfile.mktemp(suffix=".json")
    e = dict(env, LD_PRELOAD=probe)
    r = subprocess.run(["hyperfine", "-N", "--show-output", "--warmup", "3", "--runs", str(runs), "--export-json",
                        out, "-n", "game", " ".join(game_cmd), "-n", "bare", " ".join(bare_cmd)],
                       env=e, capture_output=True, text=True)
    if r.returncode != 0:
        said = [l for l in (r.stdout + r.stderr).splitlines() if not l.startswith("ALSA lib")]
        raise RuntimeError("hyperfine: a start failed:\n" + "\n".join(said[-15:]))
    with open(out) as f:
        res = {r["command"]: r for r in json.load(f)["results"]}
    os.remove(out)
    return {k: {"median_ms": round(v["median"] * 1000, 1), "mean_ms": round(v["mean"] * 1000, 1),
                "stddev_ms": round(v["stddev"] * 1000, 1)} for k, v in res.items()}


def find_window(env, name, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        r = subprocess.run(["xdotool", "search", "--name", name], capture_output=True, text=True, env=env)
        ids = r.stdout.split()
        if ids:
            return ids[-1]
        time.sleep(0.1)
    raise RuntimeError("no window named " + name)


def click_canvas(env, window, x, y):
    # The window shows the 1080x1920 canvas at half size.
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x // 2), str(y // 2), "click", "1"],
                   env=env, check=True)


def idle(env, cmd, setup, seconds=10.0):
    # What the program says goes to a log, for when a window never shows.
    log = open(os.path.join(tempfile.gettempdir(), "pq-bench-idle.log"), "w")
    p = subprocess.Popen(cmd, env=env, stdout=log, stderr=log)
    try:
        setup(p)
        c0, t0 = cpu_seconds(p.pid), time.monotonic()
        time.sleep(seconds)
        c1, t1 = cpu_seconds(p.pid), time.monotonic()
        return {"cpu_percent_of_one_core": round(100 * (c1 - c0) / (t1 - t0), 2), "vm_hwm_mb": round(vm_hwm_kb(p.pid) / 1024, 1)}
    finally:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
        log.close()


def headless_run(build, script_text, data_dir, wrapper=()):
    script = os.path.join(data_dir, "script.txt")
    with open(script, "w") as f:
        f.write(script_text)
    before = os.times()
    r = subprocess.run(list(wrapper) + [os.path.join(build, "pitchquiz"), "--headless", "--seed", "11", "--data-dir",
                        data_dir, "--script", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    after = os.times()
    if r.returncode != 0:
        raise RuntimeError("headless run failed: " + r.stderr[-2000:])
    user = after.children_user - before.children_user
    system = after.children_system - before.children_system
    return {"cpu_s": user + system, "user_s": user, "sys_s": system}


def peak_rss_of(build, script_text):
    d = tempfile.mkdtemp(prefix="pq-bench-")
    try:
        script = os.path.join(d, "script.txt")
        with open(script, "w") as f:
            f.write(script_text)
        p = subprocess.Popen([os.path.join(build, "pitchquiz"), "--headless", "--seed", "11", "--data-dir", d,
                              "--script", script], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(p.pid, 0)
        if status != 0:
            raise RuntimeError("headless run failed: " + p.stderr.read().decode()[-2000:])
        return round(usage.ru_maxrss / 1024, 1)
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--bare", default=None)
    ap.add_argument("--probe", default=None)
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--batches", type=int, default=3)
    ap.add_argument("--out", default=None)
    ap.add_argument("--skip-window", action="store_true")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    bare = a.bare or os.path.join(build, "bench", "bare_sdl")
    probe = a.probe or os.path.join(build, "bench", "first_frame_probe.so")
    game = os.path.join(build, "pitchquiz")
    results = {}

    if not a.skip_window:
        for tool in ("Xvfb", "xdotool", "hyperfine", "xdpyinfo"):
            if not shutil.which(tool):
                sys.exit(f"whole_process: {tool} is missing (apt-get install xvfb x11-utils xdotool hyperfine)")
        for f in (bare, probe):
            if not os.path.exists(f):
                sys.exit(f"whole_process: {f} is missing: build the bench targets (bare_sdl, first_frame_probe)")
        x = Xvfb()
        try:
            for renderer in ("default", "software"):
                env = dict(os.environ, DISPLAY=x.display)
                env.pop("SDL_RENDER_DRIVER", None)
                if renderer == "software":
                    env["SDL_RENDER_DRIVER"] = "software"
                data = tempfile.mkdtemp(prefix="pq-bench-")
                prepare_data_dir(game, data)
                game_cmd = [game, "--data-dir", data, "--seed", "3"]
                # The bare program on the game's path: on the software path the window's surface as
                # it is, with no OpenGL test (SDL otherwise tries an OpenGL texture for it).
                bare_cmd = ["env", "SDL_FRAMEBUFFER_ACCELERATION=0", bare] if renderer == "software" else [bare]
                # hyperfine runs one program's batch, then the other's: a change in the machine's
                # load between them moves the ratio by 0.1 or more. Three batches, the median ratio.
                batches = [first_frame(env, game_cmd, bare_cmd, probe, a.runs) for _ in range(a.batches)]
                for b in batches:
                    b["ratio"] = round(b["game"]["median_ms"] / b["bare"]["median_ms"], 2)
                r = {"first_frame": sorted(batches, key=lambda b: b["ratio"])[len(batches) // 2]}
                r["first_frame"]["ratios_of_batches"] = [b["ratio"] for b in batches]

                def to_game(p):
                    w = find_window(env, "Pitch Quiz")
                    time.sleep(3.0)  # splash, then the menu
                    click_canvas(env, w, *start_button_center())
                    time.sleep(3.0)  # the first question revealed, the banner loaded
                r["game_screen_waiting"] = idle(env, game_cmd, to_game)
                r["menu"] = idle(env, game_cmd, lambda p: (find_window(env, "Pitch Quiz"), time.sleep(3.0)))
                r["bare_window"] = idle(env, bare_cmd, lambda p: (find_window(env, "bare"), time.sleep(1.0)))
                r["memory_over_bare_mb"] = round(r["game_screen_waiting"]["vm_hwm_mb"] - r["bare_window"]["vm_hwm_mb"], 1)
                shutil.rmtree(data, ignore_errors=True)
                results[renderer] = r
        finally:
            x.close()

    # Headless: memory from question 200 to 1000, CPU and instructions of 1000 right answers.
    results["headless_peak_rss_mb"] = {"200": peak_rss_of(build, play_script(200)),
                                      "1000": peak_rss_of(build, play_script(1000)),
                                      "1000_and_winner": peak_rss_of(build, play_script(1000, win=True))}
    runs = []
    for _ in range(5):
        d = tempfile.mkdtemp(prefix="pq-bench-")
        try:
            runs.append(headless_run(build, play_script(1000, win=True), d))
        finally:
            shutil.rmtree(d, ignore_errors=True)
    med = lambda k: round(statistics.median(r[k] for r in runs), 3)
    results["headless_1000_right"] = {"cpu_s_median": med("cpu_s"), "user_s_median": med("user_s"),
                                      "sys_s_median": med("sys_s"), "cpu_s_all": [round(r["cpu_s"], 3) for r in runs]}
    if shutil.which("valgrind"):
        d = tempfile.mkdtemp(prefix="pq-bench-")
        try:
            out = os.path.join(tempfile.gettempdir(), "pq-callgrind.out")
            headless_run(build, play_script(1000, win=True), d,
                         wrapper=("valgrind", "--tool=callgrind", "--callgrind-out-file=" + out))
            ann = subprocess.run(["callgrind_annotate", "--inclusive=no", out], capture_output=True, text=True).stdout
            total = next((l for l in ann.splitlines() if "PROGRAM TOTALS" in l), "")
            top = [l.strip() for l in ann.splitlines() if ":" in l and l.strip()[:1].isdigit()][:15]
            results["headless_1000_right"]["instructions"] = total.split()[0] if total else "?"
            results["headless_1000_right"]["callgrind_top_self"] = top
            ann_inc = subprocess.run(["callgrind_annotate", "--inclusive=yes", out], capture_output=True, text=True).stdout
            results["headless_1000_right"]["callgrind_top_inclusive"] = [
                l.strip() for l in ann_inc.splitlines() if ":" in l and l.strip()[:1].isdigit()][:25]
        finally:
            shutil.rmtree(d, ignore_errors=True)

    text = json.dumps(results, indent=2)
    print(text)
    if a.out:
        with open(a.out, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
