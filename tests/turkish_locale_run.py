#!/usr/bin/env python3
"""Runs a command under a Turkish user's locale (tr_TR.UTF-8), built from the system's locale
source into a temporary folder named by LOCPATH, so it need not be installed. There 'I'
lower-cases to a dotless letter and 'i' upper-cases to a dotted one, both outside ASCII: symbols,
keys and file suffixes compared with the locale's case functions stop matching.

Exit status: the command's; 1 (failed) when the locale source or localedef is missing
(scripts/deps.sh installs them): a test that cannot run fails, never passes unrun.

Usage: turkish_locale_run.py -- COMMAND [ARG ...]"""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = "/usr/share/i18n/locales/tr_TR"
FAILED = 1


def main(argv):
    command = argv[1:]
    if command and command[0] == "--":
        command = command[1:]
    if not command:
        print(__doc__)
        return 2
    if not os.path.exists(SOURCE) or shutil.which("localedef") is None:
        print("no Turkish locale source (%s) or no localedef; scripts/deps.sh installs locales" % SOURCE)
        return FAILED
    with tempfile.TemporaryDirectory(prefix="ambervane_tr_") as folder:
        target = os.path.join(folder, "tr_TR.UTF-8")
        # Warnings about the source give a non-zero status with a usable locale: judge the files.
        subprocess.run(["localedef", "-i", "tr_TR", "-f", "UTF-8", target],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        if not os.path.exists(os.path.join(target, "LC_CTYPE")):
            print("localedef could not build tr_TR.UTF-8")
            return FAILED
        env = dict(os.environ, LOCPATH=folder, LANG="tr_TR.UTF-8", LC_ALL="tr_TR.UTF-8")
        sys.stdout.flush()
        return subprocess.run(command, env=env, check=False).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
