#!/usr/bin/env python3
"""Whole-program screenshot runs under Xvfb (each on a private display, see tests/with_xvfb.py).

Usage: shot_test.py AMBERVANE FIXTURE_DIR WORK_DIR"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

exe, fixture, work = sys.argv[1:4]
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def run(args, display=True, env_extra=None):
    env = dict(os.environ)
    env.pop("APPDATA", None)
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    env["ZQ_THEME"] = "3"
    env.update(env_extra or {})
    cmd = [exe] + args
    if display:
        cmd = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "with_xvfb.py"),
               "--"] + cmd
    else:
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
    return subprocess.run(cmd, env=env, capture_output=True, timeout=120)


def png_pixels(path):
    """Width, height and RGBA rows of an 8-bit RGBA, non-interlaced PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    w = h = 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype == 6 and interlace == 0
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * 4
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, rows


shutil.rmtree(work, ignore_errors=True)
data = os.path.join(work, "data")
shutil.copytree(fixture, data)
out = os.path.join(work, "out.png")

# The desktop window, captured and closed by itself.
r = run(["--data", data, "--noquery", "--shot", out])
check(r.returncode == 0, "desktop shot exits 0 (stderr: %s)" % r.stderr.decode(errors="replace").strip())
check(os.path.exists(out) and os.path.getsize(out) > 20000, "PNG written with content")
if os.path.exists(out):
    w, h, rows = png_pixels(out)
    check((w, h) == (1240, 860), "desktop window is 1240x860 (got %dx%d)" % (w, h))
    check(all(rows[y][x * 4 + 3] == 255 for y in range(0, h, 97) for x in range(0, w, 89)), "alpha is 255")
    # The heading is drawn in the accent colour of the light grey palette (9a6512).
    accent = sum(1 for y in range(0, 40) for x in range(0, 300)
                 if abs(rows[y][x * 4] - 0x9a) < 30 and abs(rows[y][x * 4 + 1] - 0x65) < 30
                 and abs(rows[y][x * 4 + 2] - 0x12) < 30)
    check(accent > 50, "heading drawn in the accent colour (%d pixels)" % accent)
    # The cold wallet's 🧊 is drawn in colour: light blue, which the grey palette has nowhere.
    ice = sum(1 for y in range(0, 250) for x in range(0, 400)
              if rows[y][x * 4 + 2] > 150 and rows[y][x * 4 + 2] - rows[y][x * 4] > 60)
    check(ice > 10, "colour emoji drawn (%d light blue pixels)" % ice)

# A second start builds the glyph set the first one saved ahead, and draws the same picture as
# the first, which found its glyphs as it drew.
check(os.path.exists(os.path.join(work, "cache", "青嵐-數位資產地址巡檢器", "glyphs.txt")),
      "first screen's glyph set saved in the cache folder")
out2 = os.path.join(work, "again.png")
r = run(["--data", data, "--noquery", "--shot", out2])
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
r = run(["--mobile", "--data", data, "--noquery", "--shot", out_m])
check(r.returncode == 0 and os.path.exists(out_m), "phone shot exits 0")
if os.path.exists(out_m):
    w, h, _ = png_pixels(out_m)
    check((w, h) == (360, 740), "phone window is 360x740 (got %dx%d)" % (w, h))

# A PNG that cannot be written is a failure, not a success.
r = run(["--data", data, "--noquery", "--shot", os.path.join(work, "no", "such", "dir", "x.png")])
err = r.stderr.decode(errors="replace")
check(r.returncode != 0, "unwritable PNG exits non-zero (got %d)" % r.returncode)
check("截圖存檔失敗：" in err, "unwritable PNG is reported on stderr")

# No display: a clear message and a non-zero status.
r = run(["--data", data, "--noquery", "--shot", os.path.join(work, "none.png")], display=False)
err = r.stderr.decode(errors="replace")
check(r.returncode != 0, "no display exits non-zero (got %d)" % r.returncode)
check("無法開啟視窗" in err, "no display is reported on stderr")

sys.exit(1 if failures else 0)
