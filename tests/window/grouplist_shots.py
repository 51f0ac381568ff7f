#!/usr/bin/env python3
"""Screenshots of the desktop group list under Xvfb, with checks of their size and colours (the
light grey theme). Look at the PNGs too: they stay in WORK_DIR.

Usage:
  grouplist_shots.py list AMBERVANE FIXTURE_DIR WORK_DIR
      the list from records alone (--noquery): group frames, the watch group's fill, the tools
      from the right, "尚未查詢" rows, latest changes, hidden zero balances; and the welcome
      screen of an empty data folder.
  grouplist_shots.py query AMBERVANE FIXTURE_DIR WORK_DIR
      after the start-up query on the offline test network (run it under
      tests/netsim/run_with_netsim.py with TronGrid down): values, group totals, an
      unconfirmed amount and the failed chain's error row."""
import json
import os
import shutil
import sys

from shotlib import check, count_color, finish, png_pixels
import shotlib

mode, exe, fixture, work = sys.argv[1:5]

# Light grey palette.
PAGE_BG = (0xe6, 0xe6, 0xe6)
RAISED_BG = (0xf3, 0xf3, 0xf3)
WATCH_FILL = (0xd4, 0xd4, 0xd4)
ACCENT = (0x9a, 0x65, 0x12)
WEAK = (0x6b, 0x64, 0x5a)
WARNING = (0xb0, 0x48, 0x0f)
SUCCESS = (0x23, 0x80, 0x3a)
ERROR = (0xb0, 0x3a, 0x2e)

W, H = 1240, 860
# The central panel: below the top bar, above the bottom bar, left of the right panel (330 points
# by default).
TOP, BOTTOM = 80, H - 40
CENTRE = (0, TOP, W - 340, BOTTOM)


def shoot(data, name, extra=()):
    out = os.path.join(work, name)
    r = shotlib.run(exe, work, ["--data", data, "--shot", out] + list(extra), timeout=240)
    return shotlib.read_shot(out, name, r, (W, H))


def count_ink(rows, ink, bg, box, mix=0.4):
    """Pixels of text in colour `ink` on `bg` in box = (x0, y0, x1, y1): small text never reaches
    its full colour, so a pixel counts when it lies near the line from the background to the ink
    and at least `mix` of the way."""
    x0, y0, x1, y1 = box
    d = [ink[i] - bg[i] for i in range(3)]
    dd = sum(v * v for v in d) or 1
    n = 0
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            p = row[x * 4:x * 4 + 3]
            v = [p[i] - bg[i] for i in range(3)]
            t = sum(v[i] * d[i] for i in range(3)) / dd
            if t < mix:
                continue
            off = sum((v[i] - t * d[i]) ** 2 for i in range(3))
            if off < 400:
                n += 1
    return n


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
data = os.path.join(work, "data")
shutil.copytree(fixture, data)

if mode == "list":
    rows = shoot(data, "grouplist.png", ["--noquery"])
    if rows:
        # The watch group's header is a band across the list in its own fill (buttons share the
        # colour, but no button is that wide).
        x0, y0, x1, y1 = CENTRE
        band = sum(1 for y in range(y0, y1) if count_color(rows, WATCH_FILL, (x0, y, x1, y + 1), tolerance=3) > 600)
        check(15 <= band <= 60, "the watch group's header is filled with its colour (%d rows)" % band)
        accent = count_color(rows, ACCENT, CENTRE, tolerance=20)
        check(accent > 1500, "group names and frames in the accent colour (%d pixels)" % accent)
        weak = count_ink(rows, WEAK, RAISED_BG, CENTRE)
        check(weak > 3000, "addresses, chain names and hints in the weak colour (%d pixels)" % weak)
        success = count_ink(rows, SUCCESS, RAISED_BG, CENTRE)
        check(success > 150, "incoming latest changes in the success colour (%d pixels)" % success)
        error = count_ink(rows, ERROR, RAISED_BG, CENTRE)
        check(error > 80, "a dust change in the error colour (%d pixels)" % error)
        # The tools stand at the right end of each row: something drawn near the panel's right
        # edge, nothing past it.
        right_edge = W - 330 - 14
        tools = sum(1 for y in range(TOP, BOTTOM) for x in range(right_edge - 60, right_edge)
                    if rows[y][x * 4:x * 4 + 3] not in (bytes(PAGE_BG), bytes(RAISED_BG), bytes(WATCH_FILL)))
        check(tools > 500, "tools drawn at the right end of the rows (%d pixels)" % tools)
    # Nothing was saved by drawing.
    check(json.load(open(os.path.join(data, "groups.json"), encoding="utf-8"))
          == json.load(open(os.path.join(fixture, "groups.json"), encoding="utf-8")), "groups.json unchanged")

    empty = os.path.join(work, "empty")
    os.makedirs(empty)
    rows = shoot(empty, "welcome.png", ["--noquery"])
    if rows:
        weak = count_ink(rows, WEAK, PAGE_BG, (0, TOP, W - 340, TOP + 180))
        check(weak > 1500, "the welcome texts in the weak colour (%d pixels)" % weak)
        # Centred: about as much text left as right of the panel's middle.
        middle = (W - 330) // 2
        left = count_ink(rows, WEAK, PAGE_BG, (0, TOP, middle, TOP + 180))
        check(abs(2 * left - weak) < weak // 4, "the welcome texts are centred (%d of %d left)" % (left, weak))
        check(count_color(rows, ACCENT, CENTRE, tolerance=20) < 50, "no group header")

elif mode == "query":
    rows = shoot(data, "grouplist_query.png")
    events = json.load(open(os.path.join(data, "events.json"), encoding="utf-8"))
    check(any(e.get("sym") == "BTC" and int(e.get("delta", "0")) > 0 for e in events),
          "the run recorded the incoming BTC change")
    if rows:
        warning = count_ink(rows, WARNING, RAISED_BG, CENTRE)
        check(warning > 300, "the failed chain's error row in the warning colour (%d pixels)" % warning)
        success = count_ink(rows, SUCCESS, RAISED_BG, CENTRE)
        check(success > 100, "the incoming change in the success colour (%d pixels)" % success)
        accent = count_color(rows, ACCENT, CENTRE, tolerance=20)
        check(accent > 2500, "values and totals in the accent colour (%d pixels)" % accent)
else:
    check(False, "unknown mode " + mode)

finish()
