#!/usr/bin/env bash
# Builds the code again with the compiler's checkers and runs the tests chosen for each; a report
# fails the run:
#   ./build-asan  AddressSanitizer + UndefinedBehaviorSanitizer: the core's and the application
#                 state's unit tests, the views', phone pages', widgets' and window shell's (the
#                 shell's on displays of their own), the offline self-test and a whole query run
#                 on the offline test network;
#   ./build-tsan  ThreadSanitizer: the tests that start and end runs, lend data to the worker, free
#                 on the kept thread and queue saves behind a run.
# Only what those tests need is built.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

configure() {  # folder, sanitizers
    local generator=() launcher=()
    [ -f "$1/CMakeCache.txt" ] || generator=(-G Ninja)
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    # -O1 keeps the checked code quick to build and its reports' stacks whole; -g1 keeps their
    # files, lines and inlined calls at about half the compile time of full debug information.
    cmake -S . -B "$1" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
        "-DAMBERVANE_SANITIZE=$2" >/dev/null
}

sanitizers="$PWD/tests/sanitizers"
source scripts/checked_programs.sh

# ---- memory faults and undefined behaviour ----
configure build-asan address,undefined
cmake --build build-asan -j "$jobs" --target ambervane test_picture_reader "${asan_programs[@]}"
# Leaks are not looked for: the window's system libraries (Mesa, fontconfig, D-Bus) keep what
# they allocate until the process ends. A picture decoder that asks for more than the reader's
# memory allows must get its allocation refused, as it would without the checker.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:allocator_may_return_null=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900 -L "$(label_regex "${asan_programs[@]}")")
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900 -R '^(selftest_program|window_shot_after_query)$')

# ---- data races ----
configure build-tsan thread
cmake --build build-tsan -j "$jobs" --target test_picture_reader "${tsan_programs[@]}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$sanitizers/tsan.supp"
(cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 900 -L "$(label_regex "${tsan_programs[@]}")" \
    -R '^(Channel|Lending|Release|RunStart|FrameLogic|RefreshWorker|RecentTxWorker|QueryRunE2E)\.')
