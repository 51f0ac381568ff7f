// The live network test ("--livetest"): every outside service the query engine uses is asked
// once, one call after another on the calling thread, and each item reports "[OK]" or "[X ]".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "txscan/pacing.h"

namespace selftest {

// Prints the report to standard output and returns the number of failed items.
std::uint32_t run_livetest();

// Where the report goes and how the pauses between calls are taken (tests skip the waiting).
struct LivetestIo {
    std::function<void(std::string_view)> write;  // receives whole lines, each ending in '\n'
    txscan::SleepFn sleep = txscan::real_sleep;
};
std::uint32_t run_livetest_with(const LivetestIo& io);

// What a run reports when no service can be reached: its failed items (the exit status) and its
// lines that begin with "[X ]", Binance's among them although its failure is not counted.
struct LivetestTally {
    std::uint32_t failed = 0;
    std::uint32_t x_lines = 0;
};
LivetestTally livetest_tally_without_network();

// Shortest decimal text that reads back as the same value, without exponent; whole numbers
// without a fraction.
std::string plain_number(double v);

}  // namespace selftest
