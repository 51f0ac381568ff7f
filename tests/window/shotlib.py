"""Helpers for whole-program screenshot tests: run the program under a private Xvfb (see
tests/with_xvfb.py), read the PNG it writes, and report checks."""
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def finish():
    sys.exit(1 if failures else 0)


def fresh_data(fixture, work):
    """Empties `work` and copies the fixture data folder into it; returns the copy's path."""
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    shutil.copytree(fixture, data)
    return data


def load_json(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return json.load(f)


def run(exe, work, args, display=True, env_extra=None, timeout=120):
    """Runs the program with config and cache folders of its own under `work` and the light grey theme."""
    env = dict(os.environ)
    env.pop("APPDATA", None)
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    env["ZQ_THEME"] = "3"
    env.update(env_extra or {})
    cmd = [exe] + args
    if display:
        cmd = [sys.executable, os.path.join(HERE, "..", "with_xvfb.py"), "--"] + cmd
    else:
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
    return subprocess.run(cmd, env=env, capture_output=True, timeout=timeout)


def read_shot(out, name, result, size):
    """Checks that the program ended with status 0 and wrote `out` at `size` (width, height);
    returns the PNG's rows, or None when it is missing or of another size."""
    check(result.returncode == 0, "%s: the window closes by itself with status 0 (stderr: %s)"
          % (name, result.stderr.decode(errors="replace").strip()))
    if not os.path.exists(out):
        check(False, "%s written" % name)
        return None
    w, h, rows = png_pixels(out)
    check((w, h) == tuple(size), "%s is %dx%d (got %dx%d)" % ((name,) + tuple(size) + (w, h)))
    return rows if (w, h) == tuple(size) else None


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


def count_color(rows, rgb, box, tolerance=30):
    """Pixels within `tolerance` of `rgb` in box = (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    r, g, b = rgb
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if abs(rows[y][x * 4] - r) < tolerance and abs(rows[y][x * 4 + 1] - g) < tolerance
               and abs(rows[y][x * 4 + 2] - b) < tolerance)
