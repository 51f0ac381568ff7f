#!/usr/bin/env python3
"""Runs a command on a private Xvfb display and exits with the command's status.

Usage: with_xvfb.py [WxHxD] -- COMMAND ARGS...
The X server picks a free display number itself (-displayfd), so tests that run at the same
time never race for one, as they can with a display number guessed from lock files. -noreset
keeps the server from resetting when its last client leaves: a command that connects several
times in a row would otherwise hit the reset and be refused.

On a loaded machine the server may take long to come up: it is waited for until it answers or
ends, as long as the test's own time limit lets it (CTest ends the test when that runs out). The
server ends with this script, however the script ends."""
import ctypes
import os
import signal
import subprocess
import sys

PR_SET_PDEATHSIG = 1


def end_with_parent() -> None:
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def main() -> int:
    args = sys.argv[1:]
    screen = "1600x1200x24"
    if args and args[0] != "--":
        screen = args.pop(0)
    if args and args[0] == "--":
        args.pop(0)
    if not args:
        print("usage: with_xvfb.py [WxHxD] -- COMMAND ...", file=sys.stderr)
        return 2
    r, w = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-noreset", "-screen", "0", screen],
        pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=end_with_parent)
    os.close(w)
    got = b""
    while b"\n" not in got:
        chunk = os.read(r, 64)
        if not chunk:
            break
        got += chunk
    os.close(r)
    if b"\n" not in got:
        server.kill()
        print("with_xvfb.py: Xvfb did not start", file=sys.stderr)
        return 2
    env = dict(os.environ)
    env["DISPLAY"] = ":" + got.split(b"\n")[0].decode()
    env.pop("WAYLAND_DISPLAY", None)
    try:
        return subprocess.run(args, env=env).returncode
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()


if __name__ == "__main__":
    sys.exit(main())
