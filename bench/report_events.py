#!/usr/bin/env python3
"""A large events file for the report's bench, made of real exports: the installs of
scripts/sample_events.py copied as many times as it takes, each copy a new install (its id
changed) starting up to four weeks later, until the file holds --events lines.

  bench/report_events.py [--exports build/sample-events/events] [--events 1000000]
                         [--out build/bench-events.jsonl] [--schema 2|1]

--schema 1 writes the lines as the export of schema 1 did (parameters an object of text, ISO times
with a T and a Z), for a report that reads only those.
"""
import argparse
import datetime
import glob
import json
import os
import sys


def shifted(cache, day, days):
    key = (day, days)
    if key not in cache:
        cache[key] = (datetime.date.fromisoformat(day) + datetime.timedelta(days=days)).isoformat()
    return cache[key]


def as_schema_1(event):
    """The line as schema 1 wrote it."""
    params = {}
    for key in ("player", "player_ref", "question", "correct", "hints", "seconds", "shown_by", "how", "format",
                "purpose", "data"):
        if key in event:
            value = event[key]
            params[key] = ("true" if value else "false") if isinstance(value, bool) else (
                "%.2f" % value if key == "seconds" else str(value))
    time = event["time"].replace(" ", "T") + ".%03dZ" % event["ms"]
    return {"schema": 1, "install": event["install"], "version": event["version"], "pack": event["pack"], "time": time,
            "name": event["name"], "params": params}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exports", default="build/sample-events/events")
    parser.add_argument("--events", type=int, default=1_000_000)
    parser.add_argument("--out", default="build/bench-events.jsonl")
    parser.add_argument("--schema", type=int, choices=(1, 2), default=2)
    args = parser.parse_args()
    installs = []
    for path in sorted(glob.glob(os.path.join(args.exports, "*.jsonl"))):
        with open(path) as f:
            installs.append([json.loads(line) for line in f if line.strip()])
    if not installs:
        sys.exit("report_events.py: no exports in %s (run scripts/sample_events.py first)" % args.exports)
    cache, written, copy = {}, 0, 0
    with open(args.out, "w") as out:
        while written < args.events:
            events = installs[copy % len(installs)]
            days = (copy // len(installs)) % 28
            for event in events:
                if written == args.events:
                    break
                e = dict(event)
                e["install"] = "%08x-%s" % (copy, event["install"][9:])
                e["time"] = shifted(cache, e["time"][:10], days) + e["time"][10:]
                out.write(json.dumps(as_schema_1(e) if args.schema == 1 else e, separators=(",", ":")) + "\n")
                written += 1
            copy += 1
    print("%d events of %d installs in %s" % (written, copy, args.out))


if __name__ == "__main__":
    sys.exit(main())
