// One line of the offline self-test's report. Kept header-only so that check blocks living in
// other modules (the QR block in the core) can build results without linking the self-test.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace selftest {

struct CheckResult {
    bool passed = false;
    std::string name;
};

using CheckList = std::vector<CheckResult>;

inline void add_check(CheckList& out, bool passed, std::string name) {
    out.push_back(CheckResult{passed, std::move(name)});
}

}  // namespace selftest
