#!/usr/bin/env python3
"""Runs a command with a private D-Bus session bus, optionally with the notification daemon
dunst on it, and exits with the command's status.

Usage: with_session_bus.py [--dunst CONFIG] -- COMMAND ARGS...
dunst needs an X display: run this under tests/with_xvfb.py. The bus and dunst are stopped
afterwards, whatever the command did, and end with this script however it ends. On a loaded
machine either may take long to come up: each is waited for until it answers or ends, as long as
the test's own time limit lets it (CTest ends the test when that runs out)."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from with_xvfb import end_with_parent  # noqa: E402


def start_bus():
    daemon = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
        stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=end_with_parent)
    line = b""
    while not line.endswith(b"\n"):
        chunk = os.read(daemon.stdout.fileno(), 256)
        if not chunk:
            break
        line += chunk
    return daemon, line.decode().strip()


def wait_for_name(env, name, owner):
    while owner.poll() is None:
        r = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                           env=env, capture_output=True)
        if r.returncode == 0 and b"true" in r.stdout:
            return True
        time.sleep(0.05)
    return False


def stop(proc):
    if proc is None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()


def main() -> int:
    args = sys.argv[1:]
    dunst_config = None
    if len(args) >= 2 and args[0] == "--dunst":
        dunst_config = args[1]
        args = args[2:]
    if args and args[0] == "--":
        args.pop(0)
    if not args:
        print("usage: with_session_bus.py [--dunst CONFIG] -- COMMAND ...", file=sys.stderr)
        return 2
    daemon, address = start_bus()
    if not address:
        stop(daemon)
        print("with_session_bus.py: dbus-daemon did not start", file=sys.stderr)
        return 2
    env = dict(os.environ)
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    dunst = None
    try:
        if dunst_config:
            dunst = subprocess.Popen(["dunst", "-config", dunst_config], env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=end_with_parent)
            if not wait_for_name(env, "org.freedesktop.Notifications", dunst):
                print("with_session_bus.py: dunst did not start", file=sys.stderr)
                return 2
        return subprocess.run(args, env=env).returncode
    finally:
        stop(dunst)
        stop(daemon)


if __name__ == "__main__":
    sys.exit(main())
