#!/usr/bin/env python3
"""A whole query run behind a screenshot: the program starts with a data folder whose snapshot
makes a cold wallet's balance fall and whose recent transactions hold a poisoning transfer, runs
its start-up query on the offline test network (run this under tests/netsim/run_with_netsim.py),
takes its screenshot once the run has ended and closes by itself.

Usage: query_shot_test.py AMBERVANE FIXTURE_DIR WORK_DIR"""
import json
import os
import shutil
import subprocess
import sys

exe, fixture, work = sys.argv[1:4]
failures = []

COLD = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq"


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def load(name):
    with open(os.path.join(data, name), encoding="utf-8") as f:
        return json.load(f)


shutil.rmtree(work, ignore_errors=True)
data = os.path.join(work, "data")
shutil.copytree(fixture, data)
out = os.path.join(work, "out.png")

env = dict(os.environ)
env.pop("APPDATA", None)
env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
env["ZQ_THEME"] = "3"
cmd = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "with_xvfb.py"), "--",
       exe, "--data", data, "--shot", out]
r = subprocess.run(cmd, env=env, capture_output=True, timeout=240)
check(r.returncode == 0, "the window closes by itself with status 0 (got %d; stderr: %s)"
      % (r.returncode, r.stderr.decode(errors="replace").strip()))
check(os.path.exists(out) and os.path.getsize(out) > 20000, "PNG written")

events = load("events.json")
out_events = [e for e in events if e.get("kind") == "out"]
check(len(out_events) == 1 and out_events[0].get("addr") == COLD, "one cold-wallet outflow event")
if out_events:
    check(out_events[0].get("delta") == str(5000150000 - 9000000000), "its change is the fall (got %r)"
          % out_events[0].get("delta"))
check(any(e.get("kind") == "poison" and e.get("txid") == "0xpoison1" for e in events), "the poisoning transfer")

settings = load("settings.json")
check(settings.get("cold_alert") is True, "cold-wallet alarm stored in settings.json")
check(settings.get("dust_alert") is True, "suspicious-transaction alarm stored in settings.json")

snapshot = load("snapshot.json")
check(snapshot.get(COLD + "|btc|BTC") == "5000150000", "new snapshot (got %r)" % snapshot.get(COLD + "|btc|BTC"))
check(any(k.endswith("|eth|ETH") for k in snapshot), "the other address's balances recorded")

history = load("history.json")
check(len(history.get("total", [])) == 2, "one more value-history point (got %d)" % len(history.get("total", [])))

check(os.path.exists(os.path.join(data, "txseen.json")), "the scan memory was written")
sys.exit(1 if failures else 0)
