#!/usr/bin/env python3
"""Screenshots of the desktop window's top bar, alarm cards and bottom bar, after the start-up
query on the offline test network (run this under tests/netsim/run_with_netsim.py) has brought
prices: own and watch groups, a cold wallet, and both alarms set with their events stored.

Usage: topbar_shots.py AMBERVANE FIXTURE_DIR WORK_DIR
Look at WORK_DIR/desktop.png yourself: Chinese wrapping, emoji, nothing cut off at the right."""
import os
import sys

from shotlib import check, count_color, finish, png_pixels
import shotlib

exe, fixture, work = sys.argv[1:4]

# Fixed colours of the alarm cards, and the light grey palette of the test runs.
COLD_FILL = (122, 0, 16)
COLD_STROKE = (255, 64, 64)
SUSPICIOUS_FILL = (176, 42, 34)
ACCENT = (0x9a, 0x65, 0x12)
RAISED_BG = (0xf3, 0xf3, 0xf3)


def rows_with(rows, rgb, x0, x1, minimum=200):
    """The pixel rows holding at least `minimum` pixels of exactly this colour between x0 and x1."""
    r, g, b = rgb
    out = []
    for y, line in enumerate(rows):
        n = sum(1 for x in range(x0, x1, 2)
                if line[x * 4] == r and line[x * 4 + 1] == g and line[x * 4 + 2] == b)
        if 2 * n >= minimum:
            out.append(y)
    return out


def load(name):
    return shotlib.load_json(data, name)


data = shotlib.fresh_data(fixture, work)
events_before = load("events.json")
out = os.path.join(work, "desktop.png")

# Without --noquery the capture waits for the start-up query.
r = shotlib.run(exe, work, ["--data", data, "--shot", out], timeout=240)
check(r.returncode == 0, "desktop shot exits 0 (stderr: %s)" % r.stderr.decode(errors="replace").strip())
check(os.path.exists(out) and os.path.getsize(out) > 20000, "PNG written with content")

# The run found nothing new: the stored alarms and their events are what the cards show.
check(load("events.json") == events_before, "events.json unchanged by the run")
settings = load("settings.json")
check(settings.get("cold_alert") is True and settings.get("dust_alert") is True, "both alarms still set")
check(len(load("history.json").get("total", [])) == 1, "the run had prices: a value-history point was recorded")

if os.path.exists(out):
    w, h, rows = png_pixels(out)
    check((w, h) == (1240, 860), "desktop window is 1240x860 (got %dx%d)" % (w, h))
    cold = rows_with(rows, COLD_FILL, 0, 900)
    suspicious = rows_with(rows, SUSPICIOUS_FILL, 0, 900)
    check(len(cold) > 60, "the cold-wallet card is drawn in its fill (%d rows)" % len(cold))
    check(len(suspicious) > 100, "the suspicious-transaction card is drawn in its fill (%d rows)" % len(suspicious))
    if cold and suspicious:
        check(max(cold) < min(suspicious), "the cold-wallet card stands above the suspicious card")
        stroke = count_color(rows, COLD_STROKE, (0, min(cold) - 4, w, max(cold) + 4), tolerance=8)
        check(stroke > 2 * (w - 40), "the cold-wallet card has its red stroke (%d pixels)" % stroke)
        for name, ys in (("cold-wallet", cold), ("suspicious", suspicious)):
            # Anti-aliased white on red: every channel high (the buttons' grey fill stays below).
            white = sum(1 for y in range(min(ys), max(ys) + 1) for x in range(w)
                        if min(rows[y][x * 4:x * 4 + 3]) >= 220)
            check(white > 1500, "white text on the %s card (%d pixels)" % (name, white))
            # The card spans the bar's width less the margins: its fill reaches near both edges.
            line = rows[(min(ys) + max(ys)) // 2]
            fill = COLD_FILL if name == "cold-wallet" else SUSPICIOUS_FILL
            xs = [x for x in range(w) if tuple(line[x * 4:x * 4 + 3]) == fill]
            check(xs and xs[0] < 30 and xs[-1] > w - 30, "the %s card spans the window (%s)"
                  % (name, (xs[0], xs[-1]) if xs else None))
        # Controls and totals above the cards: the accent-filled import button and the total.
        accent_controls = count_color(rows, ACCENT, (0, 0, 300, 40), tolerance=20)
        check(accent_controls > 500, "the import button is filled with the accent colour (%d)" % accent_controls)
        accent_total = count_color(rows, ACCENT, (0, 40, 500, min(cold)), tolerance=40)
        check(accent_total > 150, "the total is written in the accent colour (%d)" % accent_total)
    # The bottom bar in the raised background along the bottom edge.
    raised = count_color(rows, RAISED_BG, (0, h - 20, 600, h), tolerance=3)
    check(raised > 4000, "the bottom bar's raised background (%d)" % raised)

finish()
