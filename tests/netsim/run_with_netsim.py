#!/usr/bin/env python3
"""Runs one command against the offline test network and checks its exit status and output.

Usage: run_with_netsim.py --fixtures DIR [--fixtures DIR ...] [--expect-exit N]
                          [--expect-stdout TEXT ...] [--reject-stdout TEXT ...]
                          [--timeout SECONDS] -- COMMAND [ARGS ...]

The server gets a fresh work folder; the command gets AMBERVANE_CONNECT_TO, AMBERVANE_CA_FILE and
no_proxy=* in its environment, so every request it makes lands on the local server.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netsim_server  # noqa: E402


def main():
    argv = sys.argv[1:]
    if "--" not in argv:
        sys.exit("run_with_netsim.py: missing -- before the command")
    cut = argv.index("--")
    ap = argparse.ArgumentParser()
    ap.add_argument("--fixtures", action="append", default=[])
    ap.add_argument("--expect-exit", type=int, default=None)
    ap.add_argument("--expect-stdout", action="append", default=[])
    ap.add_argument("--reject-stdout", action="append", default=[])
    ap.add_argument("--timeout", type=float, default=300)
    args = ap.parse_args(argv[:cut])
    command = argv[cut + 1:]

    with tempfile.TemporaryDirectory(prefix="ambervane-netsim-") as work:
        authority = netsim_server.Authority(work)
        server = netsim_server.Server(0, netsim_server.load_routes(args.fixtures), authority,
                                      os.path.join(work, "requests.log"))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        env = dict(os.environ)
        env["AMBERVANE_CONNECT_TO"] = "::127.0.0.1:%d" % server.server_address[1]
        env["AMBERVANE_CA_FILE"] = authority.ca_file
        env["no_proxy"] = env["NO_PROXY"] = "*"
        proc = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=args.timeout)
        out = proc.stdout.decode("utf-8", "replace")
        sys.stdout.write(out)
        sys.stderr.write(proc.stderr.decode("utf-8", "replace"))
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
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
