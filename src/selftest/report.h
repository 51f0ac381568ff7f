// The offline self-test's report: one line per check and a summary, and the exit status.
#pragma once

#include <ostream>
#include <string>

#include "selftest/check.h"

namespace selftest {

struct Report {
    std::string text;  // UTF-8, LF line ends, ends with the summary line
    int status = 0;    // 1 when any check failed, else 0
};

Report make_report(const CheckList& results);

// Writes the report to `out` and flushes it; returns the exit status.
int print_report(const CheckList& results, std::ostream& out);

}  // namespace selftest
