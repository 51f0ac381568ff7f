#!/usr/bin/env python3
"""Screenshots of the whole window with a full data folder, after a start-up query on the offline
test network (run this under tests/netsim/run_with_netsim.py with the fixture sets 'busy' and
'live'): the desktop at 1240x860 and 900x560 with the right panel at its default, smallest and
largest width, and the phone's addresses and history tabs at 360x740 and 412x915. One start of
the program takes every shot of one layout and size.

Usage: busy_shots.py BUSY_SHOT DATA_DIR WORK_DIR SERIES [THEMES]
SERIES is one layout and size ("desktop_1240x860", "phone_360x740", ...) or "all". THEMES is a
comma-separated list of theme numbers (default 3, the light grey one). Look at the PNGs in
WORK_DIR yourself too: nothing drawn over anything else, nothing cut at a frame."""
import json
import math
import os
import shutil
import sys
import time

from shotlib import check, finish
import shotlib

exe, fixture, work, series = sys.argv[1:5]
themes = sys.argv[5].split(",") if len(sys.argv) > 5 else ["3"]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

DAY = 86400
SHOTS = [
    # name, layout, size, right panel width, phone tab, groups collapsed (None: as the data
    # folder says, so these come first of their layout and size)
    ("desktop_1240x860", "desktop", (1240, 860), 330, 0, None),
    ("desktop_1240x860_groups2", "desktop", (1240, 860), 330, 0, 2),
    ("desktop_1240x860_panel560_groups1", "desktop", (1240, 860), 560, 0, 1),
    ("desktop_1240x860_panel560_groups5", "desktop", (1240, 860), 560, 0, 5),
    ("desktop_900x560", "desktop", (900, 560), 330, 0, None),
    ("desktop_900x560_groups1", "desktop", (900, 560), 330, 0, 1),
    ("desktop_900x560_groups2", "desktop", (900, 560), 330, 0, 2),
    ("desktop_900x560_groups5", "desktop", (900, 560), 330, 0, 5),
    ("desktop_900x560_panel240_groups0", "desktop", (900, 560), 240, 0, 0),
    ("phone_360x740_list", "phone", (360, 740), 0, 0, None),
    ("phone_360x740_log", "phone", (360, 740), 0, 1, None),
    ("phone_360x740_list_groups2", "phone", (360, 740), 0, 0, 2),
    ("phone_360x740_list_groups5", "phone", (360, 740), 0, 0, 5),
    ("phone_412x915_log", "phone", (412, 915), 0, 1, None),
    ("phone_412x915_list_groups2", "phone", (412, 915), 0, 0, 2),
    ("phone_412x915_list_groups5", "phone", (412, 915), 0, 0, 5),
]


def data_folder(name):
    """The fixture folder with a value history of 90 days up to an hour ago."""
    folder = os.path.join(work, name)
    shutil.copytree(fixture, folder)
    now = int(time.time())
    total = [[now - 90 * DAY + i * DAY // 2 - 3600, round(160_000_000 * (1 + 0.05 * math.sin(i / 11)), 2)]
             for i in range(180)]
    with open(os.path.join(folder, "history.json"), "w", encoding="utf-8") as f:
        json.dump({"daily": {}, "total": total}, f)
    return folder


# The shots of each start, by layout and size, in the order above.
SERIES = {}
for shot in SHOTS:
    SERIES.setdefault("%s_%dx%d" % ((shot[1],) + shot[2]), []).append(shot)
if series != "all" and series not in SERIES:
    sys.exit("unknown series %r: one of %s or all" % (series, ", ".join(SERIES)))

for theme in themes:
    for key, shots in SERIES.items():
        if series not in ("all", key):
            continue
        start = "%s_theme%s" % (key, theme)
        data = data_folder(start)
        args = [data, shots[0][1], "%dx%d" % shots[0][2]]
        for name, layout, size, panel, tab, collapsed in shots:
            args += [str(panel), str(tab), str(-1 if collapsed is None else collapsed),
                     os.path.join(work, "%s_theme%s.png" % (name, theme))]
        os.makedirs(os.path.join(work, start + "_home", "cache"), exist_ok=True)
        r = shotlib.run(exe, os.path.join(work, start + "_home"), args, env_extra={"ZQ_THEME": theme}, timeout=240)
        for name, layout, size, panel, tab, collapsed in shots:
            shot = "%s_theme%s" % (name, theme)
            shotlib.read_shot(os.path.join(work, shot + ".png"), shot, r, size)
        addresses = shotlib.load_json(data, "addresses.json")
        check(len(addresses) == 34, "%s: the 34 addresses are kept" % start)

finish()
