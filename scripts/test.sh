#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, offline-network tests, whole-program runs;
# then the tests chosen for the sanitizers, in builds of their own (scripts/sanitized_tests.sh).
# ./build builds and lists every test, so that `ctest` there runs them all; this script leaves
# out there the programs that the checked builds run anyway (scripts/checked_programs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checked_programs.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600 -LE "$(label_regex "${checked_only[@]}")")
bash scripts/sanitized_tests.sh
