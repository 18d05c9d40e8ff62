#!/usr/bin/env python3
"""Several random installs played headless, their events exported and made into the report.

Each run is a fresh data folder (a new install) playing a random script: a player of its own
skill answers, asks for hints now and then, and on a game over continues after an advertisement,
tries again or goes home. Later questions are missed more often. The exported files are left in
OUT/events/, all of them in OUT/events.jsonl, and the page in OUT/report.html.

  scripts/sample_events.py [--binary build/pitchquiz] [--runs 8] [--out build/sample-events]
"""
import argparse
import os
import random
import subprocess
import sys


def play_script(rng, questions):
    skill = rng.uniform(0.80, 0.97)  # the chance to know an early question
    lines = ["advance 2.5", "tap @actionStartGame", "advance 1.2"]
    rank, hints, rewarded = 0, 2, True
    for _ in range(questions):
        while rng.random() < 0.25 and hints > 0:
            lines += ["tap @actionHint", "ad earn", "ad close", "advance 1.9"]
            hints -= 1
        lines.append("advance %.2f" % rng.uniform(0.3, 6.0 + rank / 40))
        chance = skill - rank / 700 + 0.12 * (2 - hints)
        if rng.random() < chance:
            lines += ["answer right", "advance 1.5", "tap @actionGameNext", "advance 1.1"]
            rank, hints = rank + 1, 2
            continue
        lines += ["answer wrong", "advance 2.9"]
        roll = rng.random()
        if roll < 0.35:
            lines += ["tap @actionContinue", "ad earn", "ad close", "advance 1.1"]
        elif roll < 0.6:
            lines += ["tap @actionPlayAgain", "advance 1.1"]
        else:
            lines += ["tap @actionHomeGameOver", "advance 0.5"]
            break
        hints = 2
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default="build/pitchquiz")
    parser.add_argument("--runs", type=int, default=8)
    parser.add_argument("--questions", type=int, default=150, help="answers at most in a run")
    parser.add_argument("--out", default="build/sample-events")
    args = parser.parse_args()
    events_dir = os.path.join(args.out, "events")
    os.makedirs(events_dir, exist_ok=True)
    exported = []
    for seed in range(1, args.runs + 1):
        rng = random.Random(seed)
        data = os.path.join(args.out, "data-%d" % seed)
        script = os.path.join(args.out, "run-%d.script" % seed)
        with open(script, "w") as f:
            f.write(play_script(rng, args.questions))
        subprocess.run([args.binary, "--headless", "--seed", str(seed), "--data-dir", data, "--script", script],
                       check=True, stdout=subprocess.DEVNULL)
        out = os.path.join(events_dir, "install-%d.jsonl" % seed)
        with open(out, "w") as f:
            subprocess.run([args.binary, "--export-events", "--data-dir", data], check=True, stdout=f)
        exported.append(out)
    every = os.path.join(args.out, "events.jsonl")
    with open(every, "w") as f:
        for path in exported:
            with open(path) as one:
                f.write(one.read())
    page = os.path.join(args.out, "report.html")
    with open(page, "w") as f:
        subprocess.run([args.binary, "--report", every], check=True, stdout=f)
    print("%d installs: %s, %s" % (args.runs, every, page))


if __name__ == "__main__":
    sys.exit(main())
