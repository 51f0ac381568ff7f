/*
 * These tests check the text and exit status that make_report and print_report produce from a
 * CheckList of (passed, name) pairs. Each check becomes one line, in list order, followed by a
 * summary line. The status is 0 only when every check passed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "selftest/report.h"

namespace {

using selftest::CheckList;

TEST(SelftestReport, AllPassedGivesOkLinesSummaryAndStatusZero) {
    CheckList list = {{true, "小數格式"}, {true, "千分位"}};
    selftest::Report r = selftest::make_report(list);
    // Every line ends with '\n', the summary included, and "[OK] " is followed directly by the
    // name.
    EXPECT_EQ(r.text, "[OK] 小數格式\n[OK] 千分位\n自我檢查 2 項，全部通過\n");
    EXPECT_EQ(r.status, 0);
}

TEST(SelftestReport, OneFailedCheckGivesXLineFailureSummaryAndStatusOne) {
    CheckList list = {{true, "小數格式"}, {false, "千分位"}, {true, "負數"}};
    std::ostringstream out;
    int status = selftest::print_report(list, out);
    // "[X]  " has two spaces so that names line up after the five-character "[OK] ".
    EXPECT_EQ(out.str(),
              "[OK] 小數格式\n"
              "[X]  千分位\n"
              "[OK] 負數\n"
              "自我檢查 3 項，1 項沒過\n");
    EXPECT_EQ(status, 1);
}

TEST(SelftestReport, EveryFailureIsCountedAndOrderKept) {
    // 86 checks, as in the full self-test, with failures at the fourth and the last, so both ends
    // of the count are covered.
    CheckList list(86, {true, "x"});
    list[3] = {false, "第四"};
    list[85] = {false, "最後"};
    selftest::Report r = selftest::make_report(list);
    EXPECT_NE(r.text.find("\n[X]  第四\n"), std::string::npos);
    EXPECT_NE(r.text.find("\n[X]  最後\n自我檢查 86 項，2 項沒過\n"), std::string::npos);
    EXPECT_EQ(r.status, 1);
}

}  // namespace
