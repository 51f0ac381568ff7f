#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, offline-network tests, whole-program runs;
# then the tests chosen for the sanitizers, in builds of their own (scripts/sanitized_tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600)
bash scripts/sanitized_tests.sh
