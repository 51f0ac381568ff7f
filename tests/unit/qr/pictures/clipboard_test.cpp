/*
 * Runs the clipboard reader against a private Xvfb server and checks what it returns for each kind
 * of clipboard content: a picture, text, copied files, unreadable bytes, or no display or tool at
 * all. Each fixture test points DISPLAY at the server, clears WAYLAND_DISPLAY and works in a
 * temporary directory that TearDown removes. Content is placed with qrtest::put_on_clipboard under
 * one target name, and then either qr::read_clipboard_image or qr::clipboard_offers_picture is
 * called. A ClipboardOwner whose predicate returns true makes both calls answer as though the
 * clipboard held only text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "unit/qr/pictures.h"
#include "qr/decode.h"
#include "qr/pictures/clipboard.h"
#include "qr/pictures/clipboard_linux.h"
#include "support/xvfb.h"

namespace {

// The notice as the ambient PATH makes it (the first test pins both forms).
std::string no_picture() { return "剪貼簿裡沒有圖片。先截圖（" + qr::snip_advice() + "）或在圖片上按右鍵「複製」"; }

// The program's full path, searched on PATH as the process runner does; empty when absent.
std::string find_program(const std::string& name) {
    // An unset PATH gives an empty stream, so the loop never runs and the result is empty. Empty
    // entries are skipped rather than taken as the current directory.
    std::stringstream dirs(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0)
            return (std::filesystem::path(dir) / name).string();
    return {};
}

// Gives an empty string when a picture came back, so comparing it with any notice fails on
// success.
std::string error_of(const qr::PictureResult& r) {
    auto* e = std::get_if<std::string>(&r);
    return e ? *e : std::string();
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here stops the test before dir_ is set, which is why TearDown checks
        // for an empty path.
        ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
        display_ = std::make_unique<qrtest::ScopedEnv>("DISPLAY", xvfb_.display().c_str());
        // With WAYLAND_DISPLAY cleared, a missing tool would be reported as xclip rather than
        // wl-paste (see the last test), so these tests exercise the X11 reader.
        wayland_ = std::make_unique<qrtest::ScopedEnv>("WAYLAND_DISPLAY", nullptr);
        dir_ = qrtest::temp_dir("clip");
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    qrtest::Xvfb xvfb_;
    std::unique_ptr<qrtest::ScopedEnv> display_, wayland_;
    std::filesystem::path dir_;
};

// The no-picture notice names how to take a screenshot here: the first screenshot tool installed,
// else the Print key.
TEST_F(Clipboard, EmptyOrTextHoldsNoPicture) {
    const std::string text = (dir_ / "t.txt").string();
    qrtest::write_bytes(text, "just words");
    struct Case {
        std::vector<std::string> tools;  // installed besides xclip
        std::string notice;
    };
    const std::vector<Case> cases = {
        {{}, "剪貼簿裡沒有圖片。先截圖（按 Print Screen 鍵）或在圖片上按右鍵「複製」"},
        {{"flameshot", "spectacle"}, "剪貼簿裡沒有圖片。先截圖（用 spectacle）或在圖片上按右鍵「複製」"},
    };
    const std::string xclip = find_program("xclip");
    ASSERT_FALSE(xclip.empty());
    for (const Case& c : cases) {
        // The directory is named after the tool count (bin0, bin2), so each case starts in a
        // directory of its own.
        const auto bin = dir_ / ("bin" + std::to_string(c.tools.size()));
        std::filesystem::create_directories(bin);
        // PATH is narrowed to this directory below, so xclip is linked in to keep the clipboard
        // readable.
        std::filesystem::create_symlink(xclip, bin / "xclip");
        for (const std::string& tool : c.tools) {
            // A tool only has to exist as an executable file on PATH; the stub script is never run
            // here.
            qrtest::write_bytes((bin / tool).string(), "#!/bin/sh\n");
            std::filesystem::permissions(bin / tool, std::filesystem::perms::owner_all);
        }
        // Declared inside the loop, so PATH goes back to its ambient value after each case.
        qrtest::ScopedEnv path("PATH", bin.c_str());
        // Spectacle is expected although flameshot comes first in the case, so the choice follows
        // snip_advice's own order of tools, not the order the files were made.
        EXPECT_EQ(qr::snip_advice(), c.tools.empty() ? "按 Print Screen 鍵" : "用 " + c.tools[1]);
        ASSERT_TRUE(qrtest::put_on_clipboard("UTF8_STRING", text));
        EXPECT_EQ(error_of(qr::read_clipboard_image()), c.notice);
    }
}

TEST_F(Clipboard, PictureOnTheClipboard) {
    auto canvas = qrtest::blank(300, 200, 240);
    qrtest::paste(canvas, qrtest::code("from the clipboard", 4), 30, 20);
    const std::string png = (dir_ / "c.png").string();
    ASSERT_TRUE(qrtest::write_png(png, canvas, true));
    ASSERT_TRUE(qrtest::put_on_clipboard("image/png", png));
    auto r = qr::read_clipboard_image();
    auto* img = std::get_if<qr::GrayImage>(&r);
    ASSERT_NE(img, nullptr) << error_of(r);
    EXPECT_EQ(img->width, 300u);
    EXPECT_EQ(img->height, 200u);
    EXPECT_EQ(qr::decode_all(*img), std::vector<std::string>{"from the clipboard"});

    // While our own window owns the clipboard it holds our text: nothing is asked.
    qr::ClipboardOwner owner{[] { return true; }};
    EXPECT_EQ(error_of(qr::read_clipboard_image(&owner)), no_picture());
    qr::ClipboardOwner other{[] { return false; }};
    EXPECT_TRUE(std::holds_alternative<qr::GrayImage>(qr::read_clipboard_image(&other)));
}

TEST_F(Clipboard, UnreadablePicture) {
    const std::string junk = (dir_ / "junk.bin").string();
    // The real PNG signature followed by junk, so the data is taken as PNG and then fails to
    // decode.
    qrtest::write_bytes(junk, "\x89PNG\r\n\x1a\nnot really");
    ASSERT_TRUE(qrtest::put_on_clipboard("image/png", junk));
    EXPECT_EQ(error_of(qr::read_clipboard_image()), "剪貼簿裡的圖片格式看不懂");
}

TEST_F(Clipboard, CopiedFiles) {
    auto canvas = qrtest::blank(200, 200);
    qrtest::paste(canvas, qrtest::code("copied file", 4), 20, 20);
    const auto picture = dir_ / "my picture.PNG";
    ASSERT_TRUE(qrtest::write_png(picture.string(), canvas));
    const std::string list = (dir_ / "uris").string();

    // The name holds a space and an upper-case extension and is percent-encoded, the lines end in
    // CRLF, and a leading comment line precedes the URI. All of these must be handled for the
    // picture to be found.
    qrtest::write_bytes(list, "# copied\r\nfile://" + qrtest::percent_path(picture.string()) + "\r\n");
    ASSERT_TRUE(qrtest::put_on_clipboard("text/uri-list", list));
    auto r = qr::read_clipboard_image();
    auto* img = std::get_if<qr::GrayImage>(&r);
    ASSERT_NE(img, nullptr) << error_of(r);
    EXPECT_EQ(qr::decode_all(*img), std::vector<std::string>{"copied file"});

    // notes.txt is never written, yet the answer is "not a picture" rather than a read error, so
    // copied files are judged by name before any read. The missing gone.png below is read and
    // fails.
    qrtest::write_bytes(list, "file://" + (dir_ / "notes.txt").string() + "\n");
    ASSERT_TRUE(qrtest::put_on_clipboard("text/uri-list", list));
    EXPECT_EQ(error_of(qr::read_clipboard_image()), "剪貼簿裡複製的是檔案，但不是圖片");

    // A picture file that is gone gives the file reader's own text.
    qrtest::write_bytes(list, "file://" + (dir_ / "gone.png").string() + "\n");
    ASSERT_TRUE(qrtest::put_on_clipboard("text/uri-list", list));
    EXPECT_EQ(error_of(qr::read_clipboard_image()).rfind("讀不到檔案：", 0), 0u);

    qrtest::write_bytes(list, "https://example.org/x.png\n");
    ASSERT_TRUE(qrtest::put_on_clipboard("text/uri-list", list));
    // A non-file URI is not counted as a copied file, so the plain no-picture notice comes back.
    EXPECT_EQ(error_of(qr::read_clipboard_image()), no_picture());
}

// What the snip wait asks each time the clipboard changed: only its targets are listed.
TEST_F(Clipboard, OffersPictureOrCopiedFiles) {
    EXPECT_FALSE(qr::clipboard_offers_picture()) << "empty";
    const std::string text = (dir_ / "t.txt").string();
    qrtest::write_bytes(text, "just words");
    ASSERT_TRUE(qrtest::put_on_clipboard("UTF8_STRING", text));
    EXPECT_FALSE(qr::clipboard_offers_picture());

    const std::string png = (dir_ / "c.png").string();
    ASSERT_TRUE(qrtest::write_png(png, qrtest::blank(20, 20), true));
    ASSERT_TRUE(qrtest::put_on_clipboard("image/png", png));
    EXPECT_TRUE(qr::clipboard_offers_picture());
    qr::ClipboardOwner owner{[] { return true; }};
    EXPECT_FALSE(qr::clipboard_offers_picture(&owner)) << "our own window only ever copies text";

    const std::string list = (dir_ / "uris").string();
    // The file neither exists nor is a picture; offering is decided from the target alone.
    qrtest::write_bytes(list, "file:///tmp/x.txt\n");
    ASSERT_TRUE(qrtest::put_on_clipboard("text/uri-list", list));
    EXPECT_TRUE(qr::clipboard_offers_picture()) << "a copied file counts; reading it says what it is";
}

// Uses no fixture, so no X server is running and the environment alone decides the failure.
TEST(ClipboardTools, MissingDisplayOrToolIsSaidPlainly) {
    {
        qrtest::ScopedEnv d("DISPLAY", nullptr), w("WAYLAND_DISPLAY", nullptr);
        EXPECT_EQ(error_of(qr::read_clipboard_image()).rfind("讀不到剪貼簿：", 0), 0u);
    }
    {
        // DISPLAY names a display with nothing behind it, but the missing xclip is reported before
        // any connection is tried.
        qrtest::ScopedEnv d("DISPLAY", ":99"), w("WAYLAND_DISPLAY", nullptr), p("PATH", "/nonexistent");
        EXPECT_EQ(error_of(qr::read_clipboard_image()), "讀不到剪貼簿：找不到 xclip 程式，請先安裝 xclip");
        EXPECT_FALSE(qr::clipboard_offers_picture());
    }
    {
        qrtest::ScopedEnv d("DISPLAY", nullptr), w("WAYLAND_DISPLAY", "wayland-9"), p("PATH", "/nonexistent");
        EXPECT_EQ(error_of(qr::read_clipboard_image()), "讀不到剪貼簿：找不到 wl-paste 程式，請先安裝 wl-paste");
    }
}

}  // namespace
