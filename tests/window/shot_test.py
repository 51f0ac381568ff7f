#!/usr/bin/env python3
"""Whole-program screenshot runs under Xvfb (each on a private display, see tests/with_xvfb.py).

Usage: shot_test.py AMBERVANE FIXTURE_DIR WORK_DIR"""
import os
import shutil
import sys

from shotlib import check, finish, png_pixels
import shotlib

exe, fixture, work = sys.argv[1:4]

shutil.rmtree(work, ignore_errors=True)
data = os.path.join(work, "data")
shutil.copytree(fixture, data)
out = os.path.join(work, "out.png")

# The desktop window, captured and closed by itself.
r = shotlib.run(exe, work, ["--data", data, "--noquery", "--shot", out])
check(r.returncode == 0, "desktop shot exits 0 (stderr: %s)" % r.stderr.decode(errors="replace").strip())
check(os.path.exists(out) and os.path.getsize(out) > 20000, "PNG written with content")
if os.path.exists(out):
    w, h, rows = png_pixels(out)
    check((w, h) == (1240, 860), "desktop window is 1240x860 (got %dx%d)" % (w, h))
    check(all(rows[y][x * 4 + 3] == 255 for y in range(0, h, 97) for x in range(0, w, 89)), "alpha is 255")
    # The top bar's first control, the import button, is filled with the accent colour of the
    # light grey palette (9a6512).
    accent = sum(1 for y in range(0, 40) for x in range(0, 300)
                 if abs(rows[y][x * 4] - 0x9a) < 30 and abs(rows[y][x * 4 + 1] - 0x65) < 30
                 and abs(rows[y][x * 4 + 2] - 0x12) < 30)
    check(accent > 500, "import button filled with the accent colour (%d pixels)" % accent)
    # The cold wallet's 🧊 is drawn in colour: light blue, which the grey palette has nowhere.
    ice = sum(1 for y in range(100, 300) for x in range(400, 900)
              if rows[y][x * 4 + 2] > 150 and rows[y][x * 4 + 2] - rows[y][x * 4] > 60)
    check(ice > 10, "colour emoji drawn (%d light blue pixels)" % ice)

# A second start builds the glyph set the first one saved ahead, and draws the same picture as
# the first, which found its glyphs as it drew.
check(os.path.exists(os.path.join(work, "cache", "青嵐-數位資產地址巡檢器", "glyphs.txt")),
      "first screen's glyph set saved in the cache folder")
out2 = os.path.join(work, "again.png")
r = shotlib.run(exe, work, ["--data", data, "--noquery", "--shot", out2])
check(r.returncode == 0 and os.path.exists(out2), "second desktop shot exits 0")
if os.path.exists(out) and os.path.exists(out2):
    _, _, rows2 = png_pixels(out2)
    differ = sum(1 for a, b in zip(rows, rows2) for i in range(0, len(a), 4) if a[i:i + 3] != b[i:i + 3])
    check(differ == 0, "second start draws the same picture (%d pixels differ)" % differ)

# The group that only an address named was added and saved before the window showed.
groups = open(os.path.join(data, "groups.json"), encoding="utf-8").read()
check("家人代管" in groups, "missing group added to groups.json")

# The phone layout.
out_m = os.path.join(work, "mobile.png")
r = shotlib.run(exe, work, ["--mobile", "--data", data, "--noquery", "--shot", out_m])
check(r.returncode == 0 and os.path.exists(out_m), "phone shot exits 0")
if os.path.exists(out_m):
    w, h, _ = png_pixels(out_m)
    check((w, h) == (360, 740), "phone window is 360x740 (got %dx%d)" % (w, h))

# The phone layout at its narrowest width, with long Chinese notes and a long group name: they
# wrap between Chinese characters, never with "，" or "。" at a line's start (look at the PNG).
narrow = os.path.join(work, "narrow")
shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(__file__)), "data_narrow"), narrow)
out_n = os.path.join(work, "narrow.png")
r = shotlib.run(exe, work, ["--mobile", "--size", "300x600", "--data", narrow, "--noquery", "--shot", out_n])
check(r.returncode == 0 and os.path.exists(out_n), "narrow phone shot exits 0")
if os.path.exists(out_n):
    w, h, _ = png_pixels(out_n)
    check((w, h) == (300, 600), "narrow phone window is 300x600 (got %dx%d)" % (w, h))

# A PNG that cannot be written is a failure, not a success.
r = shotlib.run(exe, work, ["--data", data, "--noquery", "--shot", os.path.join(work, "no", "such", "dir", "x.png")])
err = r.stderr.decode(errors="replace")
check(r.returncode != 0, "unwritable PNG exits non-zero (got %d)" % r.returncode)
check("截圖存檔失敗：" in err, "unwritable PNG is reported on stderr")

# No display: a clear message and a non-zero status.
r = shotlib.run(exe, work, ["--data", data, "--noquery", "--shot", os.path.join(work, "none.png")], display=False)
err = r.stderr.decode(errors="replace")
check(r.returncode != 0, "no display exits non-zero (got %d)" % r.returncode)
check("無法開啟視窗" in err, "no display is reported on stderr")

finish()
