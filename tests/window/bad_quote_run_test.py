#!/usr/bin/env python3
"""A whole query run whose BitoPro tickers carry a broken btc_twd quote (run this under
tests/netsim/run_with_netsim.py with the broken tickers before the usual replies): the program
starts on a data folder whose cold wallet holds BTC, runs its start-up query, takes its screenshot
and closes. Bitcoin then has no price this session, so the run stores no value-history point:
a total that leaves the wallet's BTC out (or values it at an absurd price) would be a wrong one.

Usage: bad_quote_run_test.py AMBERVANE DATA_FIXTURE WORK_DIR"""
import sys

from shotlib import check, finish, fresh_data, load_json, run

exe, fixture, work = sys.argv[1:4]
COLD = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq"

data = fresh_data(fixture, work)
before = load_json(data, "history.json")["total"]
r = run(exe, work, ["--data", data, "--shot", work + "/out.png"], timeout=240)
check(r.returncode == 0, "the window closes by itself with status 0 (got %d; stderr: %s)"
      % (r.returncode, r.stderr.decode(errors="replace").strip()))

snapshot = load_json(data, "snapshot.json")
check(snapshot.get(COLD + "|btc|BTC") == "5000150000", "the balances were read (got %r)" % snapshot.get(COLD + "|btc|BTC"))
history = load_json(data, "history.json")
check(history.get("total") == before, "no value-history point from the incomplete total (got %r)" % history.get("total"))
rows = [row for day in history.get("daily", {}).values() for row in day]
btc = [row for row in rows if row[0] == COLD and row[2] == "BTC"]
check(len(btc) == 1 and btc[0][5] is None, "the day's BTC row has no price (got %r)" % btc)
check(any(row[2] == "ETH" and row[5] == 110000 for row in rows), "the other coins keep their prices (got %r)" % rows)
finish()
