#!/usr/bin/env python3
"""Screenshots of the whole window with a full data folder, after a start-up query on the offline
test network (run this under tests/netsim/run_with_netsim.py with the fixture sets 'busy' and
'live'): the desktop at 1240x860 and 900x560 with the right panel at its default, smallest and
largest width, and the phone's addresses and history tabs at 360x740 and 412x915.

Usage: busy_shots.py BUSY_SHOT DATA_DIR WORK_DIR [THEMES]
THEMES is a comma-separated list of theme numbers (default 3, the light grey one). Look at the
PNGs in WORK_DIR yourself too: nothing drawn over anything else, nothing cut at a frame."""
import json
import math
import os
import shutil
import sys
import time

from shotlib import check, finish
import shotlib

exe, fixture, work = sys.argv[1:4]
themes = sys.argv[4].split(",") if len(sys.argv) > 4 else ["3"]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

DAY = 86400
SHOTS = [
    # name, layout, size, right panel width, phone tab, groups collapsed (the alarm cards then
    # acknowledged in memory; None: as the data folder says)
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
    ("phone_360x740_list_groups2", "phone", (360, 740), 0, 0, 2),
    ("phone_360x740_list_groups5", "phone", (360, 740), 0, 0, 5),
    ("phone_360x740_log", "phone", (360, 740), 0, 1, None),
    ("phone_412x915_list_groups2", "phone", (412, 915), 0, 0, 2),
    ("phone_412x915_list_groups5", "phone", (412, 915), 0, 0, 5),
    ("phone_412x915_log", "phone", (412, 915), 0, 1, None),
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


for theme in themes:
    for name, layout, size, panel, tab, collapsed in SHOTS:
        shot = "%s_theme%s" % (name, theme)
        data = data_folder(shot)
        out = os.path.join(work, shot + ".png")
        os.makedirs(os.path.join(work, shot + "_home", "cache"), exist_ok=True)
        r = shotlib.run(exe, os.path.join(work, shot + "_home"),
                        [data, layout, "%dx%d" % size, str(panel), str(tab), out]
                        + ([] if collapsed is None else [str(collapsed)]),
                        env_extra={"ZQ_THEME": theme}, timeout=240)
        shotlib.read_shot(out, shot, r, size)
        addresses = shotlib.load_json(data, "addresses.json")
        check(len(addresses) == 34, "%s: the 34 addresses are kept" % shot)

finish()
