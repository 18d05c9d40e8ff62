#!/usr/bin/env python3
"""Random installs played headless over several days, their events exported and made into the report.

Each install is a fresh data folder whose player comes back on later days less and less often
(each session a headless run of the game, dated with libfaketime, so that every event is the game's
own). A session plays from the menu: a player of the install's skill answers, asks for hints now
and then (an advertisement each, sometimes closed before its reward), and on a game over continues
after an advertisement, tries again or goes home. A session ends at a game over, or mid-question:
the player goes to the menu, closes the game, or the game is killed (its end is then told at the
next start). Later questions are missed more often. The exported files are left in OUT/events/,
all of them in OUT/events.jsonl, and the page in OUT/report.html.

  scripts/sample_events.py [--binary build/pitchquiz] [--runs 20] [--out build/sample-events]
                           [--start 2026-11-02] [--days 14]

Needs libfaketime (Debian's package faketime).
"""
import argparse
import datetime
import os
import random
import shutil
import subprocess
import sys


class Player:
    """What one install's player does, and where the game stands for them."""

    def __init__(self, rng):
        self.rng = rng
        self.skill = rng.uniform(0.80, 0.97)  # the chance to know an early question
        self.rank = 0                          # the question the game resumes at (its checkpoint)

    def question(self, lines):
        """One question on screen, played to its verdict: True right, False wrong."""
        rng, hints = self.rng, 2
        while rng.random() < 0.25 and hints > 0:
            lines.append("tap @actionHint")
            if rng.random() < 0.15:  # closed before the reward: no hint, the question waits
                lines += ["advance 0.4", "ad close", "advance 1.0"]
                continue
            lines += ["advance 0.4", "ad earn", "ad close", "advance 1.9"]
            hints -= 1
        lines.append("advance %.2f" % rng.uniform(0.3, 6.0 + self.rank / 40))
        chance = self.skill - self.rank / 700 + 0.12 * (2 - hints)
        right = rng.random() < chance
        lines += ["answer right" if right else "answer wrong", "advance 1.5" if right else "advance 2.9"]
        return right

    def session(self, budget):
        """A session's script and how it ends: 'quit' (from a game over or the menu), 'home',
        'close' or 'kill' (with a question on screen)."""
        rng = self.rng
        lines = ["advance 2.5", "tap @actionStartGame", "advance 1.2"]
        for _ in range(budget):
            if self.question(lines):
                self.rank += 1
                lines += ["tap @actionGameNext", "advance 1.1"]
                continue
            roll = rng.random()
            if roll < 0.35:
                lines.append("tap @actionContinue")
                if rng.random() < 0.2:  # closed early: no continue; the player goes home
                    lines += ["advance 0.4", "ad close", "advance 1.0", "tap @actionHomeGameOver", "advance 0.5"]
                    return lines, "quit"
                lines += ["advance 0.4", "ad earn", "ad close", "advance 1.1"]
            elif roll < 0.6:
                lines += ["tap @actionPlayAgain", "advance 1.1"]
            else:
                lines += ["tap @actionHomeGameOver", "advance 0.5"]
                return lines, "quit"
        # Out of time with a question on screen.
        lines.append("advance %.2f" % rng.uniform(0.5, 4.0))
        ending = rng.choices(["home", "close", "kill"], [0.5, 0.3, 0.2])[0]
        if ending == "home":
            lines += ["tap @actionHome", "advance 1.0"]
        return lines, ending


# libfaketime, preloaded into the game itself (not through the faketime program, which runs it as
# a child that a kill would miss), with the clock starting at the session's moment.
FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def run_session(binary, data, when, seed, lines, ending):
    """Plays one session at the moment `when`; a killed one is stopped with SIGKILL once its
    script has been played up to the question on screen."""
    command = [binary, "--headless", "--seed", str(seed), "--data-dir", data, "--script", "-"]
    env = dict(os.environ, LD_PRELOAD=FAKETIME_LIBRARY, FAKETIME="@" + when.strftime("%Y-%m-%d %H:%M:%S"))
    script = "\n".join(lines) + "\n"
    if ending != "kill":
        subprocess.run(command, input=script.encode(), check=True, stdout=subprocess.DEVNULL, env=env)
        return
    game = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
    # A key the game never stores: its line in the trace says the script before it has been played
    # (the trace is written out before the driver waits for more script).
    game.stdin.write((script + "store SAMPLE_EVENTS_MARK\n").encode())
    game.stdin.flush()
    for line in game.stdout:
        if b"value SAMPLE_EVENTS_MARK" in line:
            break
    game.kill()
    game.wait()
    game.stdin.close()
    game.stdout.close()


def play_install(args, number):
    rng = random.Random(number)
    data = os.path.join(args.out, "data-%d" % number)
    shutil.rmtree(data, ignore_errors=True)
    player = Player(rng)
    first = args.start + datetime.timedelta(days=rng.randrange(args.days))
    keen = rng.uniform(0.15, 0.9)  # how likely the player is to come back
    days = [0] + [d for d in range(1, 31) if rng.random() < keen / (1 + d / 4)]
    seed = number * 1000
    for day in days:
        for _ in range(1 + (rng.random() < keen / 2)):
            seed += 1
            when = first + datetime.timedelta(days=day, hours=rng.uniform(8, 22))
            lines, ending = player.session(1 + int(rng.expovariate(1 / args.questions)))
            run_session(args.binary, data, when, seed, lines, ending)
    # The next start tells of a killed session's end: one more short visit after the last day.
    when = first + datetime.timedelta(days=days[-1], hours=23.5)
    run_session(args.binary, data, when, seed + 1, ["advance 1"], "quit")
    out = os.path.join(args.out, "events", "install-%d.jsonl" % number)
    with open(out, "w") as f:
        subprocess.run([args.binary, "--export-events", "--data-dir", data], check=True, stdout=f)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default="build/pitchquiz")
    parser.add_argument("--runs", type=int, default=20, help="installs")
    parser.add_argument("--questions", type=int, default=12, help="questions a session plays, on average")
    parser.add_argument("--start", type=datetime.date.fromisoformat, default=datetime.date(2026, 11, 2),
                        help="the first day an install may start on")
    parser.add_argument("--days", type=int, default=14, help="the days over which installs start")
    parser.add_argument("--out", default="build/sample-events")
    args = parser.parse_args()
    if not os.path.exists(FAKETIME_LIBRARY):
        sys.exit("sample_events.py: libfaketime is needed to date the sessions (apt-get install faketime)")
    args.start = datetime.datetime.combine(args.start, datetime.time())
    args.binary = os.path.abspath(args.binary)
    os.makedirs(os.path.join(args.out, "events"), exist_ok=True)
    exported = [play_install(args, n) for n in range(1, args.runs + 1)]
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
