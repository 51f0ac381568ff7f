#!/usr/bin/env python3
"""Runs one command against the offline test network and checks its exit status and output.

Usage: run_with_netsim.py (--fixtures DIR [--fixtures DIR ...] | --refused) [--expect-exit N]
                          [--expect-stdout TEXT ...] [--reject-stdout TEXT ...]
                          [--expect-x-lines N] [--expect-from PROGRAM] [--timeout SECONDS]
                          -- COMMAND [ARGS ...]

The server gets a fresh work folder; the command gets AMBERVANE_CONNECT_TO, AMBERVANE_CA_FILE and
no_proxy=* in its environment, so every request it makes lands on the local server. With
--refused no server starts and every host maps to a closed local port: a machine without network,
whether or not this one has one.
--expect-x-lines counts the output lines that begin with "[X ]".
--expect-from runs PROGRAM first and takes what it prints, one line a word, as more options: for
expectations that are worked out rather than written down.
"""

import argparse
import os
import socket
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netsim_server  # noqa: E402


def closed_port():
    """A local port with nothing listening on it."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    argv = sys.argv[1:]
    if "--" not in argv:
        sys.exit("run_with_netsim.py: missing -- before the command")
    cut = argv.index("--")
    if "--expect-from" in argv[:cut]:
        at = argv.index("--expect-from")
        printed = subprocess.run(argv[at + 1:at + 2], stdout=subprocess.PIPE, check=True).stdout
        argv[at:at + 2] = printed.decode("utf-8").splitlines()
        cut = argv.index("--")
    ap = argparse.ArgumentParser()
    ap.add_argument("--fixtures", action="append", default=[])
    ap.add_argument("--expect-exit", type=int, default=None)
    ap.add_argument("--expect-stdout", action="append", default=[])
    ap.add_argument("--reject-stdout", action="append", default=[])
    ap.add_argument("--refused", action="store_true")
    ap.add_argument("--expect-x-lines", type=int, default=None)
    ap.add_argument("--timeout", type=float, default=300)
    args = ap.parse_args(argv[:cut])
    command = argv[cut + 1:]

    env = dict(os.environ)
    env["no_proxy"] = env["NO_PROXY"] = "*"
    with tempfile.TemporaryDirectory(prefix="ambervane-netsim-") as work:
        server = None
        if args.refused:
            env["AMBERVANE_CONNECT_TO"] = "::127.0.0.1:%d" % closed_port()
            env.pop("AMBERVANE_CA_FILE", None)
        else:
            authority = netsim_server.Authority(work)
            server = netsim_server.Server(0, netsim_server.load_routes(args.fixtures), authority,
                                          os.path.join(work, "requests.log"))
            threading.Thread(target=server.serve_forever, daemon=True).start()
            env["AMBERVANE_CONNECT_TO"] = "::127.0.0.1:%d" % server.server_address[1]
            env["AMBERVANE_CA_FILE"] = authority.ca_file
        proc = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=args.timeout)
        out = proc.stdout.decode("utf-8", "replace")
        sys.stdout.write(out)
        sys.stderr.write(proc.stderr.decode("utf-8", "replace"))
        if server is not None:
            server.shutdown()

    failed = False
    if args.expect_exit is not None and proc.returncode != args.expect_exit:
        print("run_with_netsim: exit status %d, expected %d" % (proc.returncode, args.expect_exit))
        failed = True
    for text in args.expect_stdout:
        if text not in out:
            print("run_with_netsim: output lacks %r" % text)
            failed = True
    for text in args.reject_stdout:
        if text in out:
            print("run_with_netsim: output has %r" % text)
            failed = True
    if args.expect_x_lines is not None:
        x_lines = sum(1 for line in out.splitlines() if line.startswith("[X ]"))
        if x_lines != args.expect_x_lines:
            print("run_with_netsim: %d lines begin with [X ], expected %d" % (x_lines, args.expect_x_lines))
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
