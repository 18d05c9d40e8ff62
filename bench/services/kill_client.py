#!/usr/bin/env python3
"""Clients that post event batches through haproxy and resend a batch (same ids) until it is
acknowledged, as the game does; prints what was acknowledged and what went wrong on the way.
  kill_client.py PORT SECONDS THREADS OUT.json"""
import http.client, json, sys, threading, time

port, seconds, threads, out = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
token = lambda n: ("bench-token-%d" % n).ljust(43, "x")
acked, errors, retries = [], [], [0]
lock = threading.Lock()

def client(t):
    conn = None
    batch = 0
    end = time.time() + seconds
    while time.time() < end:
        batch += 1
        ids = ["k%d-%d-%d" % (t, batch, k) for k in range(20)]
        body = json.dumps({"events": [{"id": i, "name": "kill_run", "time": "2027-01-02T14:00:00Z"} for i in ids]})
        while True:  # the same batch until the server says it has it
            try:
                if conn is None:
                    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
                conn.request("POST", "/v1/events", body, {"Authorization": "Bearer " + token(t + 1), "Content-Type": "application/json"})
                r = conn.getresponse()
                data = r.read()
                if r.status == 200:
                    with lock:
                        acked.extend(ids)
                    break
                with lock:
                    errors.append("HTTP %d" % r.status)
            except Exception as e:  # a reset or a timeout: a new connection, the same batch
                with lock:
                    errors.append(type(e).__name__)
                conn = None
            with lock:
                retries[0] += 1
            time.sleep(0.05)

ts = [threading.Thread(target=client, args=(t,)) for t in range(threads)]
for th in ts: th.start()
for th in ts: th.join()
kinds = {}
for e in errors: kinds[e] = kinds.get(e, 0) + 1
json.dump({"acked": acked, "errors": kinds, "retries": retries[0]}, open(out, "w"))
print("acknowledged events %d, answers not 200 or failed %d %s, batches resent %d" % (len(acked), len(errors), kinds, retries[0]))
