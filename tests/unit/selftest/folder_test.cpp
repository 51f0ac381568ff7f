/*
 * These tests cover how the self-test's private folder is prepared and removed. Each test builds a
 * leftover in a scratch path under the system temporary folder: a full open folder, a symbolic
 * link, or a plain file. It then calls prepare_private_folder, which returns an empty optional on
 * success, and checks the result with lstat so that links are not followed. remove_folder must
 * then leave nothing at the path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "selftest/folder.h"

namespace fs = std::filesystem;

namespace {

// A scratch area of this test program only, so the real self-test name is never touched.
fs::path scratch(const char* name) {
    // The process id in the name keeps parallel test runs apart, and the removal gives each test a
    // fresh start.
    fs::path p = fs::temp_directory_path() /
                 ("ambervane_folder_test_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(p);
    return p;
}

// lstat, not stat, so a symbolic link reports its own type instead of its target's.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(lstat(p.c_str(), &st), 0);
    return st.st_mode;
}

TEST(SelftestFolder, PathIsUnderTemporaryFolderWithProcessId) {
    fs::path p = selftest::selftest_folder_path();
    EXPECT_EQ(p.filename().string(), "ambervane_selftest_" + std::to_string(getpid()));
}

TEST(SelftestFolder, LeftoverFolderIsReplacedByEmptyPrivateOne) {
    fs::path p = scratch("leftover");
    fs::create_directories(p);
    // Open permissions and a stale file inside show that preparing both empties the folder and
    // narrows its mode.
    fs::permissions(p, fs::perms::all);
    std::ofstream(p / "addresses.json") << "[{\"addr\":\"stale\"}]";

    ASSERT_FALSE(selftest::prepare_private_folder(p.string()).has_value());
    EXPECT_TRUE(fs::is_empty(p));
    EXPECT_TRUE(S_ISDIR(mode_of(p)));
    // Only the permission bits are compared: owner read, write and search, nothing for anyone
    // else.
    EXPECT_EQ(mode_of(p) & 07777, 0700u);
    selftest::remove_folder(p.string());
    // symlink_status also sees a dangling link, so this proves that nothing at all is left at the
    // path.
    EXPECT_FALSE(fs::exists(fs::symlink_status(p)));
}

TEST(SelftestFolder, SymbolicLinkIsRemovedNotFollowed) {
    fs::path target = scratch("target");
    fs::create_directories(target);
    std::ofstream(target / "keep.txt") << "x";
    fs::path p = scratch("link");
    // The path is a link to a real folder holding a file that must survive.
    fs::create_directory_symlink(target, p);

    ASSERT_FALSE(selftest::prepare_private_folder(p.string()).has_value());
    // The link itself is replaced by a real directory; it must not be followed into the target.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(p)));
    EXPECT_TRUE(S_ISDIR(mode_of(p)));
    EXPECT_TRUE(fs::exists(target / "keep.txt"));  // the link's target was left alone

    selftest::remove_folder(p.string());
    fs::remove_all(target);
}

TEST(SelftestFolder, LeftoverFileIsReplaced) {
    fs::path p = scratch("file");
    std::ofstream(p) << "not a folder";
    ASSERT_FALSE(selftest::prepare_private_folder(p.string()).has_value());
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(p)));
    selftest::remove_folder(p.string());
}

// The kernel's /proc tree does not allow new directories, so preparing there must return an error.
TEST(SelftestFolder, UncreatableFolderIsAnError) {
    EXPECT_TRUE(selftest::prepare_private_folder("/proc/ambervane_cannot_be_here").has_value());
}

}  // namespace
