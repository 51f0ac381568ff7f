/*
 * This test runs the whole self-test once, capturing standard output, and checks only the report's
 * shape. It expects 86 check lines, each "[OK] " or "[X]  " followed by a name, then a summary
 * matching the failures counted. It also checks that the status agrees and that the private folder
 * is gone. HOME, APPDATA and XDG_DATA_HOME all point at an empty scratch folder, which must still
 * be empty afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "selftest/folder.h"
#include "selftest/selftest.h"

namespace {

// Splits text at '\n' with getline; a final newline does not add an empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Whatever the checks find, the report has its fixed shape and the private folder is gone.
TEST(SelftestRun, ReportHasEveryCheckThenSummaryAndFolderIsRemoved) {
    // Point every default data location at a scratch folder to see that none is made.
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("ambervane_run_test_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    // Each variable is overwritten (the last argument is 1), so no default data location can fall
    // outside the scratch folder.
    setenv("APPDATA", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("HOME", home.c_str(), 1);

    testing::internal::CaptureStdout();
    int status = selftest::run_selftest();
    std::string out = testing::internal::GetCapturedStdout();

    std::vector<std::string> lines = lines_of(out);
    // 87 lines: 86 checks plus the summary line.
    ASSERT_EQ(lines.size(), 87u) << out;
    int failed = 0;
    for (int i = 0; i < 86; ++i) {
        const std::string& l = lines[i];
        // The name must start at position 5; a sixth-character space would mean a misaligned
        // prefix.
        bool ok = l.rfind("[OK] ", 0) == 0 && l.size() > 5 && l[5] != ' ';
        bool bad = l.rfind("[X]  ", 0) == 0 && l.size() > 5 && l[5] != ' ';
        EXPECT_TRUE(ok || bad) << l;
        failed += bad;
    }
    std::string summary = failed == 0 ? "自我檢查 86 項，全部通過"
                                      : "自我檢查 86 項，" + std::to_string(failed) + " 項沒過";
    EXPECT_EQ(lines[86], summary);
    // Status 1 when any check failed, 0 when none did.
    EXPECT_EQ(status, failed > 0 ? 1 : 0);
    // The 25th check must be the bare BTC address QR check, whichever prefix it carries.
    EXPECT_EQ(lines[24], lines[24].substr(0, 5) + "QR：純 BTC 地址");
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(selftest::selftest_folder_path())));
    // An empty scratch folder shows that the self-test used only its private folder.
    EXPECT_TRUE(fs::is_empty(home)) << "the self-test touched a user data folder";
    fs::remove_all(home);
}

}  // namespace
