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

// Shortest decimal text that reads back as the same value, without exponent; whole numbers
// without a fraction.
std::string plain_number(double v);

}  // namespace selftest
