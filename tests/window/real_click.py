#!/usr/bin/env python3
"""A real click, as the X server's input devices make it (xdotool's XTEST press and release):
on "＋ 匯入／新增地址" it opens the import window, which shows with no further event (the
pointer rests where it clicked). Keeps the picture of the window before and after.

Usage: real_click.py AMBERVANE DATA_DIR WORK_DIR (run it under tests/with_xvfb.py)"""
import os
import shutil
import subprocess
import sys
import time

from importshare_smallest import XLib, window_of, write_rgba_png

# The light grey palette's accent: the fill of "＋ 匯入／新增地址" and of "加入清單".
ACCENT = (0x9a, 0x65, 0x12)
WIDTH, HEIGHT = 1240, 860
HANG_GUARD = 60  # seconds; reaching it is a failure, never the thing checked


def accent_pixels(rows, box):
    x0, y0, x1, y1 = box
    found = []
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            if all(abs(row[x * 4 + i] - ACCENT[i]) < 6 for i in range(3)):
                found.append((x, y))
    return found


def changed_pixels(before, after, box):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1, 2) for x in range(x0, x1, 2)
               if any(abs(before[y][x * 4 + i] - after[y][x * 4 + i]) > 6 for i in range(3)))


def main():
    exe, data_fixture, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    data = os.path.join(work, "data")
    shutil.copytree(data_fixture, data)
    env = dict(os.environ, ZQ_THEME="3", XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_CACHE_HOME=os.path.join(work, "cache"))
    env.pop("APPDATA", None)
    proc = subprocess.Popen([exe, "--data", data, "--noquery"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xlib = XLib()
    ok = False
    try:
        deadline = time.monotonic() + HANG_GUARD
        window = None
        while window is None and time.monotonic() < deadline and proc.poll() is None:
            window = window_of("青嵐")
            time.sleep(0.05)
        if window is None:
            print("FAIL the window never showed")
            return 1
        # The first screen: the import button's accent fill at the left end of the top bar's
        # first row (the group names below are in the accent colour too).
        button = []
        while not button and time.monotonic() < deadline:
            rows = xlib.rows(window, WIDTH, HEIGHT)
            button = accent_pixels(rows, (0, 0, 300, 45)) if rows else []
            time.sleep(0.05)
        if not button:
            print("FAIL no import button in the top bar")
            return 1
        before = rows
        write_rgba_png(os.path.join(work, "before_click.png"), before)
        # The middle of the screen, where the import window stands, below the top bar.
        centre_box = (WIDTH // 2 - 250, HEIGHT // 2 - 150, WIDTH // 2 + 250, HEIGHT // 2 + 150)
        sampled = (500 // 2) * (300 // 2)  # pixels looked at, every second one each way
        xs = [p[0] for p in button]
        ys = [p[1] for p in button]
        x, y = (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
        # Nothing more is sent: the window must show the import window by itself.
        while time.monotonic() < deadline and proc.poll() is None:
            rows = xlib.rows(window, WIDTH, HEIGHT)
            # The import window covers the middle: most of it changed.
            if rows and changed_pixels(before, rows, centre_box) > sampled // 3:
                write_rgba_png(os.path.join(work, "after_click.png"), rows)
                ok = True
                break
            time.sleep(0.1)
        print(("ok   " if ok else "FAIL ") + "a real click on 「＋ 匯入／新增地址」 shows the import window")
    finally:
        proc.terminate()
        proc.wait(timeout=30)
        xlib.close()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
