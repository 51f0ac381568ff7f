#!/usr/bin/env python3
"""Screenshots of the phone layout at 360 x 740 under Xvfb, with checks of their size and
colours (the light grey theme): the addresses tab and the history tab after the start-up query
on the offline test network (run this under tests/netsim/run_with_netsim.py), with own and watch
groups, a cold wallet, both alarms and their events; then, from records alone, the sheets with a
delete waiting for confirmation and with the editor open (drawn by PHONE_SHEET_SHOT).

Usage: phone_shots.py AMBERVANE PHONE_SHEET_SHOT FIXTURE_DIR WORK_DIR
Look at the PNGs in WORK_DIR yourself: Chinese wrapping, emoji in colour, nothing cut off at
the right edge."""
import os
import subprocess
import sys

from shotlib import check, count_color, finish
import shotlib

exe, sheet_exe, fixture, work = sys.argv[1:5]

W, H = 360, 740
PAGE_BG = (0xe6, 0xe6, 0xe6)
RAISED_BG = (0xf3, 0xf3, 0xf3)
ACCENT = (0x9a, 0x65, 0x12)
ERROR = (0xb0, 0x3a, 0x2e)
COLD_FILL = (122, 0, 16)
# The bottom bar: below this line the three tabs.
TABS_TOP = H - 48


def tab_fill(rows, tab):
    """Accent pixels in the tab button's third of the bottom bar."""
    third = W // 3
    return count_color(rows, ACCENT, (tab * third + 8, TABS_TOP, (tab + 1) * third - 8, H - 6), tolerance=12)


def edge_ink(rows, y0, y1):
    """Pixels in the last 4 columns of the window that are neither background: whatever reaches
    the right edge (a card's own frame ends 10 points before it). Rows that run the whole width
    in one colour (the panels' separator lines) are not counted."""
    n = 0
    for y in range(y0, y1):
        if rows[y][0:3] == rows[y][(W - 1) * 4:(W - 1) * 4 + 3]:
            continue
        for x in range(W - 4, W):
            p = tuple(rows[y][x * 4:x * 4 + 3])
            if max(abs(p[i] - PAGE_BG[i]) for i in range(3)) > 12 and max(abs(p[i] - RAISED_BG[i]) for i in range(3)) > 12:
                n += 1
    return n


def shoot_tab(tab):
    name = "phone_tab%d.png" % tab
    out = os.path.join(work, name)
    # Without --noquery the capture waits for the start-up query, which brings prices.
    r = shotlib.run(exe, work, ["--data", data, "--mobile", "--size", "%dx%d" % (W, H), "--tab", str(tab),
                                "--shot", out], timeout=240)
    return shotlib.read_shot(out, name, r, (W, H))


def shoot_sheet(mode):
    name = "phone_sheet_%s.png" % mode
    out = os.path.join(work, name)
    r = shotlib.run(sheet_exe, work, [data, mode, out], timeout=240)
    return shotlib.read_shot(out, name, r, (W, H))


data = shotlib.fresh_data(fixture, work)

rows = shoot_tab(0)
if rows:
    check(tab_fill(rows, 0) > 1500 and tab_fill(rows, 1) < 100, "the addresses tab is the selected one")
    cold = sum(1 for y in range(H) if count_color(rows, COLD_FILL, (20, y, W - 20, y + 1), tolerance=3) > 200)
    check(cold > 60, "the cold-wallet card is drawn (%d rows)" % cold)
    accent = count_color(rows, ACCENT, (0, 0, W, 60), tolerance=30)
    check(accent > 400, "the total and the ＋ button in the accent colour (%d)" % accent)
    check(edge_ink(rows, 60, TABS_TOP) == 0, "nothing reaches the right edge of the list")
settings = shotlib.load_json(data, "settings.json")
check(settings.get("cold_alert") is True and settings.get("dust_alert") is True, "both alarms still set")

rows = shoot_tab(1)
if rows:
    check(tab_fill(rows, 1) > 1500 and tab_fill(rows, 0) < 100, "the history tab is the selected one")
    accent = count_color(rows, ACCENT, (0, 60, W, TABS_TOP), tolerance=20)
    check(accent > 150, "the quotes section's title, chart and headings in the accent colour (%d)" % accent)
    check(edge_ink(rows, 60, TABS_TOP) < 400, "nothing but the change log's scroll bar at the right edge")

rows = shoot_sheet("confirm")
if rows:
    error = count_color(rows, ERROR, (0, 60, W, TABS_TOP), tolerance=40)
    check(error > 50, "the two confirmations in the error colour (%d)" % error)
    check(edge_ink(rows, 60, TABS_TOP) == 0, "nothing reaches the right edge of the list")

rows = shoot_sheet("editor")
if rows:
    # The page is dimmed around the editor; the editor stands in the middle with its title and
    # its accent "確定".
    dim_tabs = tab_fill(rows, 0)
    check(dim_tabs < 100, "the tab bar is dimmed behind the editor (%d accent pixels left)" % dim_tabs)
    middle = count_color(rows, ACCENT, (20, H // 2 - 120, W - 20, H // 2 + 120), tolerance=12)
    check(middle > 800, "the editor's title and 確定 in the middle of the screen (%d)" % middle)
check(shotlib.load_json(data, "groups.json") == shotlib.load_json(fixture, "groups.json"),
      "drawing the sheets saved nothing")

finish()
