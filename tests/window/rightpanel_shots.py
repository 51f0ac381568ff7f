#!/usr/bin/env python3
"""Screenshots of the right panel and of the change details window (run this under
tests/netsim/run_with_netsim.py with the fixture sets 'details' and 'live'):

- the panel after a start-up query on the offline test network: quotes from both exchanges,
  a value history of 90 days (one point recorded while the clock was set back) and a change
  log with every kind of row;
- the panel after a start-up query that reached neither exchange: the failure of each in place
  of the quotes;
- the change details window of a suspicious-transaction event, opened as a click on the log
  opens it, with the address's recent transactions fetched from the test network.

Usage: rightpanel_shots.py AMBERVANE DETAILS_SHOT FIXTURE_DIR WORK_DIR
Look at the PNGs in WORK_DIR yourself too."""
import json
import math
import os
import shutil
import socket
import sys
import time

from shotlib import check, count_color, finish, png_pixels
import shotlib

exe, details_exe, fixture, work = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

# The light grey palette (ZQ_THEME=3): the suspicious-row fill and the panel's raised fill.
SUSPICIOUS_BG = (0xd4, 0xd4, 0xd4)
RAISED_BG = (0xf3, 0xf3, 0xf3)

DAY = 86400
# The right panel at its default width along the window's right edge.
PANEL_X = (1240 - 330, 1240)


def tints(rows, box):
    """Text pixels in box = (x0, y0, x1, y1) by the palette colour they were drawn in: small text
    is mostly blended with its background, so the colour is told by its hue, not its value.
    Light grey palette: error b03a2e, warning b0480f, accent 9a6512, success 23803a."""
    x0, y0, x1, y1 = box
    out = {"error": 0, "warning": 0, "accent": 0, "success": 0}
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            r, g, b = row[x * 4], row[x * 4 + 1], row[x * 4 + 2]
            if r - g > 40:
                ratio = (g - b) / (r - g)
                if ratio < 0.25:
                    out["error"] += 1
                elif 0.35 < ratio < 1.0:
                    out["warning"] += 1
                elif ratio > 1.2:
                    out["accent"] += 1
            elif g - r > 30 and g - b > 20:
                out["success"] += 1
    return out


def panel_top(rows):
    """The right panel's first pixel row: it starts below the top bar, whose height follows the
    top bar's content."""
    x = PANEL_X[1] - 4
    return next((y for y, row in enumerate(rows) if tuple(row[x * 4:x * 4 + 3]) == RAISED_BG), 0)


def data_folder(name):
    """The fixture folder with a value history of 90 days up to an hour ago."""
    folder = os.path.join(work, name)
    shutil.copytree(fixture, folder)
    now = int(time.time())
    total = []
    for i in range(180):
        t = now - 90 * DAY + i * DAY // 2 - 3600
        total.append([t, round(160_000_000 * (1 + 0.05 * math.sin(i / 11) + 0.0006 * i), 2)])
        if i == 120:  # the clock was set back two days for one recording
            total.append([t - 2 * DAY, 171_000_000.0])
    with open(os.path.join(folder, "history.json"), "w", encoding="utf-8") as f:
        json.dump({"daily": {}, "total": total}, f, indent=2)
    return folder


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def shot(name, command, args, env_extra=None):
    """Runs a screenshot with the PNG path as its last argument after `args`; the PNG's rows."""
    out = os.path.join(work, name + ".png")
    r = shotlib.run(command, work, args + [out], env_extra=env_extra, timeout=240)
    check(r.returncode == 0, "%s: exits 0 (got %d; stderr: %s)"
          % (name, r.returncode, r.stderr.decode(errors="replace").strip()[-600:]))
    check(os.path.exists(out), "%s: PNG written" % name)
    if not os.path.exists(out):
        return None
    w, h, rows = png_pixels(out)
    check((w, h) == (1240, 860), "%s: 1240x860 (got %dx%d)" % (name, w, h))
    return rows


# ---- The panel after a query run.
panel = data_folder("panel")
rows = shot("panel", exe, ["--data", panel, "--shot"])
if rows:
    top = panel_top(rows)
    quotes = tints(rows, (PANEL_X[0], top, PANEL_X[1], top + 310))
    chart = tints(rows, (PANEL_X[0], top + 310, PANEL_X[1], top + 478))
    log = tints(rows, (PANEL_X[0], top + 478, PANEL_X[1], 860))
    check(quotes["success"] > 300, "quotes: rising changes in green (%r)" % quotes)
    check(chart["accent"] > 300, "the chart's line in the accent colour (%r)" % chart)
    check(count_color(rows, SUSPICIOUS_BG, (PANEL_X[0], top + 478, PANEL_X[1], 860), 4) > 20000,
          "flagged log rows on the suspicious background")
    # Below the quotes the log shows its newest rows only; all of them show in the next shot.
    check(log["error"] > 1000, "flagged log rows in red (%r)" % log)
    history = json.load(open(os.path.join(panel, "history.json"), encoding="utf-8"))
    check(len(history["total"]) == 182, "the run added its point to the 181 of the fixture")

# ---- Neither exchange answers: their failures instead of a promise of prices.
failed = data_folder("failed")
rows = shot("exchanges_failed", exe, ["--data", failed, "--shot"],
            env_extra={"AMBERVANE_CONNECT_TO": "::127.0.0.1:%d" % closed_port()})
if rows:
    top = panel_top(rows)
    quotes = tints(rows, (PANEL_X[0], top + 9, PANEL_X[1], top + 79))
    check(quotes["warning"] > 300 and quotes["success"] == 0,
          "each exchange's failure in orange where the quotes would be, no table (%r)" % quotes)
    # Without the quotes table the whole change log shows.
    log = tints(rows, (PANEL_X[0], top + 240, PANEL_X[1], 860))
    check(log["error"] > 1000 and log["warning"] > 300 and log["success"] > 200,
          "log rows in red (flagged), orange (a watch address's outflow) and green (an inflow) (%r)" % log)

# ---- The change details of the suspicious-transaction event (the newest, index 4).
details = data_folder("details")
rows = shot("details", details_exe, [details, "4"])
if rows:
    window = (250, 150, 990, 710)  # the 720-point body centred on the screen
    seen = tints(rows, window)
    check(count_color(rows, SUSPICIOUS_BG, window, 4) > 20000, "suspicious transactions on the suspicious background")
    check(seen["error"] > 2000 and seen["success"] > 300 and seen["warning"] > 100,
          "suspicious transactions in red, inflows in green, the outflow in orange (%r)" % seen)

finish()
