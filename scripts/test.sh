#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, offline-network tests, whole-program runs;
# then the tests chosen for the sanitizers, in builds of their own (scripts/sanitized_tests.sh).
# A test program the checked build runs is run there only, so ./build neither builds nor lists
# it (scripts/checked_programs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checked_programs.sh
bash scripts/build.sh "-DAMBERVANE_TESTS_RUN_CHECKED=$(IFS=';'; echo "${checked_only[*]}")"
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600)
bash scripts/sanitized_tests.sh
