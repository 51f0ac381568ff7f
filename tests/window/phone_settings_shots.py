#!/usr/bin/env python3
"""The phone layout's settings page and import screen under Xvfb, and pictures the view tests
paint of the parts a 740-point window cannot show at once (the whole settings page, the import
screen with the notices of a picture read).

Usage: phone_settings_shots.py AMBERVANE TEST_MOBILE DATA_DIR WORK_DIR"""
import os
import shutil
import subprocess
import sys

from shotlib import check, finish, png_pixels, count_color
import shotlib

exe, mobile_test, fixture, work = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
pictures = os.path.join(work, "pictures")

ACCENT = (0x9a, 0x65, 0x12)    # the light grey palette's accent: headings, "加入清單"
WARNING = (0xb0, 0x48, 0x0f)   # its warning colour: the import screen's last line
PAGE_BG = (0xe6, 0xe6, 0xe6)


def stderr_of(r):
    return r.stderr.decode(errors="replace").strip()


def colourful(rows, box):
    """Pixels of a colour no light grey palette slot has (a blue or green tint): emoji in colour."""
    x0, y0, x1, y1 = box
    n = 0
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            r, g, b = row[x * 4], row[x * 4 + 1], row[x * 4 + 2]
            if b > r + 40 or (g > r + 40 and g > b + 20):
                n += 1
    return n


def warm(rows, box):
    """Pixels of the accent's warm brown, anti-aliased text included (red > green > blue)."""
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if rows[y][x * 4] - rows[y][x * 4 + 2] > 50 and rows[y][x * 4] > rows[y][x * 4 + 1] > rows[y][x * 4 + 2])


def right_edge_clear(rows, w, h, top, bottom, margin=4):
    """No text or control drawn in the last `margin` columns: everything ends inside the window.
    Returns the rows where something is drawn there."""
    bad = []
    for y in range(top, bottom):
        for x in range(w - margin, w):
            p = rows[y][x * 4:x * 4 + 3]
            if max(abs(p[0] - PAGE_BG[0]), abs(p[1] - PAGE_BG[1]), abs(p[2] - PAGE_BG[2])) > 40:
                bad.append(y)
                break
    return bad


def shot(name, args):
    data = shotlib.fresh_data(fixture, os.path.join(work, name))
    out = os.path.join(work, name + ".png")
    r = shotlib.run(exe, os.path.join(work, name), ["--mobile", "--size", "360x740", "--data", data, "--noquery",
                                                    "--shot", out] + args)
    check(r.returncode == 0 and os.path.exists(out), "%s shot exits 0 (stderr: %s)" % (name, stderr_of(r)))
    if not os.path.exists(out):
        return None
    w, h, rows = png_pixels(out)
    check((w, h) == (360, 740), "%s shot is 360x740 (got %dx%d)" % (name, w, h))
    return w, h, rows


# ---- The settings tab ----
got = shot("settings", ["--tab", "2"])
if got:
    w, h, rows = got
    # The four headings above the theme row stand at the left in the accent colour.
    accent = warm(rows, (0, 30, 100, 560))
    check(accent > 400, "settings headings in the accent colour (%d pixels)" % accent)
    check(colourful(rows, (0, 60, w, h - 60)) > 20, "settings emoji drawn in colour")
    bad = right_edge_clear(rows, w, h, 70, h - 70)
    check(not bad, "nothing on the settings page reaches the right edge (rows %s)" % bad[:10])

# ---- The import screen, its box filled by screenshot mode's sample ----
got = shot("import", ["--dialog", "import"])
if got:
    w, h, rows = got
    accent = count_color(rows, ACCENT, (0, 60, w, h), tolerance=12)
    check(accent > 1500, "「加入清單」 filled with the accent colour (%d pixels)" % accent)
    check(colourful(rows, (0, 60, w, h)) > 20, "import screen emoji drawn in colour")
    bad = right_edge_clear(rows, w, h, 70, h - 10)
    check(not bad, "nothing on the import screen reaches the right edge (rows %s)" % bad[:10])
    # No tab bar while the screen is open: its last rows are the page, not the raised bar.
    bottom = count_color(rows, (0xf3, 0xf3, 0xf3), (0, h - 20, w, h), tolerance=4)
    check(bottom < w * 20 // 2, "no tab bar under the import screen (%d raised pixels)" % bottom)

# ---- Pictures painted by the view tests ----
env = dict(os.environ, AMBERVANE_VIEW_PICTURES=pictures)
r = subprocess.run([mobile_test, "--gtest_filter=ImportScreen.AlbumPictureWithSeveralCodes:"
                    "ImportScreen.LongLinesWrapInTheBox:SettingsPage.WholePage"],
                   env=env, capture_output=True, timeout=240)
check(r.returncode == 0, "view tests paint their pictures (output: %s)" % r.stdout.decode(errors="replace")[-2000:])
for name, size in (("phone_import_picture_read.png", (360, 740)), ("phone_import_sample.png", (360, 740)),
                   ("phone_settings_whole.png", (360, 1500))):
    path = os.path.join(pictures, name)
    check(os.path.exists(path), name + " painted")
    if not os.path.exists(path):
        continue
    w, h, rows = png_pixels(path)
    check((w, h) == size, "%s is %dx%d (got %dx%d)" % (name, size[0], size[1], w, h))
    check(colourful(rows, (0, 0, w, h)) > 20, name + ": emoji drawn in colour")

finish()
