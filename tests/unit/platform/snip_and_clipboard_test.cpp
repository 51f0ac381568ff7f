#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/clipboard_watch.h"
#include "platform/snipping_tool.h"
#include "support/xvfb.h"

namespace fs = std::filesystem;

namespace {

// A folder that stands in for PATH, holding scripts named like the desktop's programs.
class SnippingTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ambervane_snip_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = std::make_unique<qrtest::ScopedEnv>("PATH", dir_.c_str());
        display_ = std::make_unique<qrtest::ScopedEnv>("DISPLAY", ":99");
        wayland_ = std::make_unique<qrtest::ScopedEnv>("WAYLAND_DISPLAY", nullptr);
        // No session bus: the portal is not there.
        bus_ = std::make_unique<qrtest::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir_ / "no-bus").string()).c_str());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A program that writes its arguments to "{name}.args". It writes beside and renames, so the
    // file shows up whole: a reader never sees it created but not yet written. PATH holds only our
    // folder, hence the full path to mv.
    void program(const std::string& name) {
        const fs::path p = dir_ / name;
        const std::string args = (dir_ / (name + ".args")).string();
        std::ofstream(p) << "#!/bin/sh\necho \"$@\" > \"" << args << ".part\" && /bin/mv \"" << args << ".part\" \"" << args
                         << "\"\n";
        fs::permissions(p, fs::perms::owner_all);
    }

    // The arguments the program was started with, once it has written them.
    std::string args_of(const std::string& name) {
        const fs::path p = dir_ / (name + ".args");
        // The bound only ends a failing test; a busy machine may be slow to start the script.
        for (int i = 0; i < 3000 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
    std::unique_ptr<qrtest::ScopedEnv> path_, display_, wayland_, bus_;
};

}  // namespace

TEST_F(SnippingTool, FirstToolFoundIsStarted) {
    program("xclip");
    program("spectacle");
    program("flameshot");
    EXPECT_EQ(platform::start_screen_snip(), std::nullopt);
    EXPECT_EQ(args_of("spectacle"), "--background --region --clipboard\n");
    EXPECT_FALSE(fs::exists(dir_ / "flameshot.args"));
}

TEST_F(SnippingTool, NothingToStartIsReportedAtOnce) {
    program("xclip");
    auto trouble = platform::start_screen_snip();
    ASSERT_TRUE(trouble);
    EXPECT_EQ(trouble->rfind("找不到可以截圖的工具", 0), 0u) << *trouble;

    // Without the clipboard reader the picture could never be read back.
    fs::remove(dir_ / "xclip");
    program("gnome-screenshot");
    trouble = platform::start_screen_snip();
    ASSERT_TRUE(trouble);
    EXPECT_EQ(*trouble, "讀不到剪貼簿：找不到 xclip 程式，請先安裝 xclip");
    EXPECT_FALSE(fs::exists(dir_ / "gnome-screenshot.args"));
}

// Every new owner of the clipboard counts, on a private X server.
TEST(X11Clipboard, SequenceCountsChanges) {
    qrtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
    qrtest::ScopedEnv display("DISPLAY", xvfb.display().c_str()), wayland("WAYLAND_DISPLAY", nullptr);
    auto first = platform::clipboard_sequence();
    ASSERT_TRUE(first);
    EXPECT_EQ(platform::clipboard_sequence(), first) << "nothing changed";

    const fs::path file = fs::temp_directory_path() / ("ambervane_seq_" + std::to_string(::getpid()));
    std::ofstream(file) << "text";
    std::optional<std::uint32_t> now = first;
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(qrtest::put_on_clipboard("UTF8_STRING", file.string()));
        for (int i = 0; i < 500 && now == first; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            now = platform::clipboard_sequence();
        }
        EXPECT_NE(now, first) << "round " << round;
        first = now;
    }
    fs::remove(file);
}
