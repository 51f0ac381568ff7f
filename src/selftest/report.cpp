#include "selftest/report.h"

namespace selftest {

Report make_report(const CheckList& results) {
    Report r;
    std::size_t failed = 0;
    for (const CheckResult& c : results) {
        // Both marks are four characters, so names line up; a failed line has two spaces.
        r.text += c.passed ? "[OK]" : "[X] ";
        r.text += ' ';
        r.text += c.name;
        r.text += '\n';
        if (!c.passed) ++failed;
    }
    r.text += "自我檢查 " + std::to_string(results.size()) + " 項，";
    r.text += failed == 0 ? std::string("全部通過") : std::to_string(failed) + " 項沒過";
    r.text += '\n';
    r.status = failed > 0 ? 1 : 0;
    return r;
}

int print_report(const CheckList& results, std::ostream& out) {
    Report r = make_report(results);
    out << r.text;
    out.flush();
    return r.status;
}

}  // namespace selftest
