#!/usr/bin/env bash
# Configures and builds into ./build (Release with debug info); any arguments go to CMake's
# configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# A new build folder gets Ninja; an existing one keeps the generator it was made with.
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j "$(nproc)"
