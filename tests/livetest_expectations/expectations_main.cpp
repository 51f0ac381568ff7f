// What "ambervane --livetest" must report without any network, as options of
// tests/netsim/run_with_netsim.py, one a line: the counts follow the chain table and the live
// test's own lists, so a new chain or coin changes them without an edit here.
#include <cstdio>
#include <string>

#include "selftest/livetest.h"

int main() {
    const selftest::LivetestTally tally = selftest::livetest_tally_without_network();
    const std::string failed = std::to_string(tally.failed);
    std::printf("--expect-exit\n%s\n--expect-x-lines\n%u\n--expect-stdout\n%s 項失敗\n", failed.c_str(),
                tally.x_lines, failed.c_str());
    return 0;
}
