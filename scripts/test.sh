#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, offline-network tests, whole-program runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
