#!/usr/bin/env python3
"""The real window at its smallest size, 900x560: runs the program with a dialog open on the
current DISPLAY (no window manager: the X server takes any size), shrinks the window and keeps
what the window shows once it has drawn itself at that size. Exits 1 when that never happened.

Usage: importshare_smallest.py AMBERVANE WORK_DIR DATA_DIR import|qr OUT.png
(run it under tests/with_xvfb.py)"""
import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys
import time
import zlib


class XLib:
    """The few Xlib calls needed to shrink a window and read what it shows."""

    class Image(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(XLib.Image)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A failed request (a window not shown yet) is retried, not fatal.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.on_error = handler_type(lambda display, event: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self.on_error)
        self.x = x
        self.display = x.XOpenDisplay(None)

    def resize(self, window, w, h):
        self.x.XResizeWindow(self.display, window, w, h)
        self.x.XSync(self.display, 0)

    def rows(self, window, w, h):
        """RGBA rows of the window, as its pixels are on the screen."""
        ptr = self.x.XGetImage(self.display, window, 0, 0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not ptr:
            return None
        img = ptr.contents
        raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        rows = []
        for y in range(img.height):
            line = raw[y * img.bytes_per_line:y * img.bytes_per_line + img.width * 4]
            rgba = bytearray(b"\xff" * (img.width * 4))
            rgba[0::4], rgba[1::4], rgba[2::4] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgba))
        return rows

    def close(self):
        self.x.XCloseDisplay(self.display)


def write_rgba_png(path, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    w, h = len(rows[0]) // 4, len(rows)
    data = zlib.compress(b"".join(b"\0" + r for r in rows))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def window_of(title_part):
    """The shown window whose title holds the text."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        if title_part in line:
            window = int(line.split()[0], 16)
            info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
            return window if "IsViewable" in info else None
    return None


def smallest_window_shot(exe, work, data_dir, dialog, out):
    """Runs the program with a dialog open, shrinks its window to 900x560 and keeps what it
    shows once it has drawn itself at that size (its bottom bar then stands at the bottom)."""
    env = dict(os.environ, ZQ_THEME="3", XDG_CONFIG_HOME=os.path.join(work, "config"))
    env.pop("APPDATA", None)
    proc = subprocess.Popen([exe, "--data", data_dir, "--noquery", "--dialog", dialog], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xlib = XLib()
    rows = None
    try:
        deadline = time.monotonic() + 60
        window = None
        while window is None and time.monotonic() < deadline and proc.poll() is None:
            window = window_of("青嵐")
            time.sleep(0.05)
        if window is None:
            return None
        xlib.resize(window, 900, 560)
        bottom_bar = (0xf3, 0xf3, 0xf3)
        while time.monotonic() < deadline and proc.poll() is None:
            got = xlib.rows(window, 900, 560)
            # The bottom bar's fill (the light grey palette's raised background) at the left
            # end of the last rows: drawn only by a frame of the new size.
            if got and all(abs(got[559 - k][10 * 4 + i] - bottom_bar[i]) < 8 for k in (1, 3) for i in range(3)):
                rows = got
                break
            time.sleep(0.05)
    finally:
        proc.terminate()
        proc.wait(timeout=30)
        xlib.close()
    if rows:
        write_rgba_png(out, rows)
    return rows



if __name__ == "__main__":
    exe, work, data_dir, dialog, out = sys.argv[1:6]
    sys.exit(0 if smallest_window_shot(exe, work, data_dir, dialog, out) else 1)
