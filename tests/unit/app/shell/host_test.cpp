/*
 * Tests of the host-facing services: writing text files with a byte order mark, writing
 * screenshots as PNG, carrying emoji through UI text as private-use characters, the URL and
 * file-dialog rules, and the save and open dialog flows. The dialog flows run against FakeDesktop,
 * which installs scripted facilities through set_host_facilities and restores the previous ones
 * when it goes out of scope. Tests that write files use a per-process temporary folder and remove
 * it when they finish.
 */
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/draw/ui_text.h"
#include "app/shell/host.h"
#include "platform/browser.h"
#include "platform/file_dialog.h"
#include "support/file_text.h"
#include "support/turkish_locale.h"
#include "support/xvfb.h"

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) { return testsupport::file_text(p); }
fs::path temp_dir() {
    // The process id keeps test processes that run at once from sharing a folder.
    // create_directories does nothing if the folder already exists, so every call returns the same
    // folder.
    auto d = fs::temp_directory_path() / ("host_test_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}
}  // namespace

TEST(Export, ByteOrderMarkAndReplace) {
    // A non-ASCII file name exercises path handling. The file is pre-filled with longer text, so a
    // write that did not truncate would leave trailing bytes and fail the exact comparison below.
    auto p = temp_dir() / "地址清單.txt";
    std::ofstream(p) << "old content that is longer";
    ASSERT_EQ(app::write_text_with_bom(p, "a\r\nb"), std::nullopt);
    EXPECT_EQ(slurp(p), "\xEF\xBB\xBF" "a\r\nb");
    // The parent folder does not exist, so the write must return an error value rather than
    // nullopt.
    EXPECT_NE(app::write_text_with_bom(temp_dir() / "missing" / "x.txt", "a"), std::nullopt);
    fs::remove_all(temp_dir());
}

// The PNG reads back as the same pixels: flat areas, gradients and noise, so rows take each of
// the filters.
TEST(Screenshot, WritesPngOrReportsFailure) {
    app::RgbaImage img{61, 37, {}};
    unsigned noise = 12345;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // A fixed seed makes this pseudo-random sequence, and so the noise rows, identical on
            // every run.
            noise = noise * 1103515245u + 12345u;
            std::uint8_t n = static_cast<std::uint8_t>(noise >> 16);
            // The uint8_t cast wraps modulo 256. For example, x=20 and y=20 give 57+1200+400=1657,
            // which is stored as 121.
            std::uint8_t curve = static_cast<std::uint8_t>(x * x / 7 + y * y * 3 + x * y);
            // The row bands are 0–7 flat, 8–15 ramps, 16–27 curves and 28–36 noise. For example,
            // x=3 and y=10 fall in the ramp band and give the pixel (12, 90, 13, 255).
            bool flat = y < 8, ramp = y < 16, curved = y < 28;
            img.pixels.insert(img.pixels.end(),
                              {static_cast<std::uint8_t>(flat ? 200 : ramp ? x * 4 : curved ? curve : n),
                               static_cast<std::uint8_t>(flat ? 200 : ramp ? y * 9 : curved ? curve / 2 : n ^ 0x5A),
                               static_cast<std::uint8_t>(flat ? 30 : ramp ? x + y : curved ? 255 - curve : n / 2), 255});
        }
    // The writer sets these shared flags. The test reads them straight after the call, so they
    // must already be set when write_screenshot_png returns.
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto failed = std::make_shared<std::atomic<bool>>(false);
    auto p = temp_dir() / "shot.png";
    app::write_screenshot_png({p.string(), done, failed}, img);
    EXPECT_TRUE(done->load());
    EXPECT_FALSE(failed->load());
    EXPECT_EQ(slurp(p).substr(0, 8), "\x89PNG\r\n\x1a\n");
    int w = 0, h = 0, n = 0;
    stbi_uc* back = stbi_load(p.c_str(), &w, &h, &n, 4);
    ASSERT_NE(back, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, img.width);
    EXPECT_EQ(h, img.height);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(std::equal(img.pixels.begin(), img.pixels.end(), back));
    stbi_image_free(back);

    // done is cleared so that the failing run must set it again. failed is still false from the
    // first run.
    done->store(false);
    // stderr is captured to check that the failure message starts with the expected prefix.
    testing::internal::CaptureStderr();
    app::write_screenshot_png({(temp_dir() / "no" / "such" / "x.png").string(), done, failed}, img);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(done->load());  // the run still ends
    EXPECT_TRUE(failed->load());
    EXPECT_EQ(err.rfind("截圖存檔失敗：", 0), 0u) << err;
    fs::remove_all(temp_dir());
}

TEST(UiText, EmojiTravelAsPrivateUse) {
    std::string shown = app::ui_text("🔄 立即查詢\xEF\xB8\x8F 👁");
    char32_t first;
    app::utf8_decode(shown, first);
    // The first code point must fall between EMOJI_PUA_BASE and 0xF900, the end of the Basic
    // Multilingual Plane's private-use area.
    EXPECT_GE(first, app::EMOJI_PUA_BASE);
    EXPECT_LT(first, 0xF900u);
    // Invisible characters travel as themselves (the fonts draw them as nothing), so a text
    // copied out comes back whole.
    EXPECT_NE(shown.find("\xEF\xB8\x8F"), std::string::npos);
    EXPECT_EQ(app::from_ui_text(shown), "🔄 立即查詢\xEF\xB8\x8F 👁");
    // A flag built from tag characters, plus a zero-width joiner, must survive the round trip byte
    // for byte.
    const std::string tagged = "🏴\U000E0067\U000E0062\U000E007F 家\u200D人";
    EXPECT_EQ(app::from_ui_text(app::ui_text(tagged)), tagged);
    EXPECT_EQ(app::ui_text("🔄"), app::ui_text("🔄"));  // stable for the process
    // The invalid byte 0xFF becomes U+FFFD, and the bytes around it are kept.
    EXPECT_EQ(app::ui_text("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(HostRules, LinksAndDialogs) {
    EXPECT_TRUE(platform::is_openable_url("https://example.org/address/0xabc"));
    EXPECT_TRUE(platform::is_openable_url("HTTPS://example.org/tx/1"));
    // Only https is accepted, with the scheme compared case-insensitively. Other schemes, an empty
    // host, a leading dash and embedded whitespace or newlines are all refused.
    for (const char* bad : {"http://example.org", "ms-screenclip:", "file:///etc/passwd", "https://", "-https://x",
                            "https://a b", "https://a\nb"})
        EXPECT_FALSE(platform::is_openable_url(bad)) << bad;
    // Each extension yields a lower-case and an upper-case pattern. A lone "*" is passed through
    // unchanged.
    EXPECT_EQ(platform::filter_patterns({"圖片", {"png", "jpg"}}),
              (std::vector<std::string>{"*.png", "*.PNG", "*.jpg", "*.JPG"}));
    EXPECT_EQ(platform::filter_patterns({"全部檔案", {"*"}}), (std::vector<std::string>{"*"}));
    // The path is percent-decoded. A host of localhost is accepted, malformed escapes are kept as
    // written, and any other scheme or host gives nullopt.
    EXPECT_EQ(platform::path_from_file_uri("file:///home/u/%E5%9C%B0%20a.txt"), fs::path("/home/u/地 a.txt"));
    EXPECT_EQ(platform::path_from_file_uri("file://localhost/tmp/x"), fs::path("/tmp/x"));
    EXPECT_EQ(platform::path_from_file_uri("file:///tmp/%zz%4"), fs::path("/tmp/%zz%4"));
    EXPECT_EQ(platform::path_from_file_uri("https://x/y"), std::nullopt);
    EXPECT_EQ(platform::path_from_file_uri("file://otherhost/x"), std::nullopt);
}

// File suffixes keep their case rules under a Turkish user's character type, where 'i' would
// upper-case to a letter outside ASCII and so stay as it is.
TEST(HostRules, FilterPatternsInATurkishLocale) {
    test_locale::TurkishCharacterType turkish;
    // why_not is empty only when the locale could be set, so the assertion stops the test from
    // passing without a Turkish locale in force.
    ASSERT_EQ(turkish.why_not(), "");
    EXPECT_EQ(platform::filter_patterns({"圖片", {"gif", "TIFF", "bmp"}}),
              (std::vector<std::string>{"*.gif", "*.GIF", "*.tiff", "*.TIFF", "*.bmp", "*.BMP"}));
}

// A dialog program that is there but cannot be started is not reported as none installed.
TEST(HostRules, DialogProgramThatCannotStart) {
    const fs::path dir = fs::temp_directory_path() / ("ambervane_dialog_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The bus points at a socket that does not exist and PATH at an empty folder, so no dialog
    // service or program can be found.
    qrtest::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str());
    qrtest::ScopedEnv path("PATH", dir.c_str());
    platform::FileDialogRequest req;
    req.title = "選擇地址清單";
    EXPECT_EQ(platform::file_dialog(req).outcome, platform::DialogOutcome::Unavailable) << "nothing there";
    // Marked runnable but no program the system can run: starting it fails as when no process
    // can be had.
    std::ofstream(dir / "zenity") << "not a program\n";
    fs::permissions(dir / "zenity", fs::perms::owner_all);
    EXPECT_EQ(platform::file_dialog(req).outcome, platform::DialogOutcome::NotStarted);
    fs::remove_all(dir);
}

namespace {

// Records the dialog requests and answers with a scripted outcome.
struct FakeDesktop {
    std::vector<platform::FileDialogRequest> dialogs;
    std::vector<std::string> opened;
    platform::DialogResult answer;
    app::HostFacilities previous;
    // The installed lambdas refer to this object, so it must outlive every dialog or open call
    // made while they are installed. The destructor puts back the facilities that were replaced.
    FakeDesktop() {
        previous = app::set_host_facilities(
            {[this](const platform::FileDialogRequest& r) {
                 dialogs.push_back(r);
                 return answer;
             },
             [this](std::string_view url) {
                 opened.emplace_back(url);
                 return true;
             }});
    }
    ~FakeDesktop() { app::set_host_facilities(previous); }
};

}  // namespace

TEST(HostServices, SaveDialogWritesWithByteOrderMark) {
    FakeDesktop fake;
    auto dir = temp_dir();
    // The dialog's title and first filter come from the default name. A .csv name gets the CSV
    // filter, and a .txt name gets the text filter.
    fake.answer = {platform::DialogOutcome::Chosen, dir / "out.csv"};
    auto msg = app::save_text_with_dialog_result("每月結算.csv", "月份\r\n");
    ASSERT_EQ(fake.dialogs.size(), 1u);
    EXPECT_TRUE(fake.dialogs[0].save);
    EXPECT_EQ(fake.dialogs[0].title, "匯出每月結算");
    EXPECT_EQ(fake.dialogs[0].default_name, "每月結算.csv");
    EXPECT_EQ(fake.dialogs[0].filters[0].name, "CSV（Excel 可開）");
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->text, "已匯出：" + (dir / "out.csv").string());
    EXPECT_EQ(slurp(dir / "out.csv"), "\xEF\xBB\xBF月份\r\n");

    fake.answer = {platform::DialogOutcome::Cancelled, {}};
    EXPECT_EQ(app::save_text_with_dialog_result("地址清單.txt", "x"), std::nullopt);
    EXPECT_EQ(fake.dialogs[1].title, "匯出地址清單");
    EXPECT_EQ(fake.dialogs[1].filters[0].name, "文字檔");

    fake.answer = {platform::DialogOutcome::Unavailable, {}};
    auto unavailable = app::save_text_with_dialog_result("地址清單.txt", "x");
    ASSERT_TRUE(unavailable);
    EXPECT_EQ(unavailable->text, app::no_file_dialog_text());

    fake.answer = {platform::DialogOutcome::NotStarted, {}};
    auto not_started = app::save_text_with_dialog_result("地址清單.txt", "x");
    ASSERT_TRUE(not_started);
    EXPECT_EQ(not_started->text, app::dialog_not_started_text());
    EXPECT_FALSE(not_started->ok);

    fake.answer = {platform::DialogOutcome::Chosen, dir / "missing" / "x.txt"};
    // The upper-case .TXT extension still reaches the write, which fails because the parent folder
    // is missing.
    auto failed = app::save_text_with_dialog_result("地址清單.TXT", "x");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text.rfind("匯出失敗：", 0), 0u);

    // Whether the file was written travels with the message: a folder may be called anything.
    fs::create_directories(dir / "匯出失敗");
    fake.answer = {platform::DialogOutcome::Chosen, dir / "匯出失敗" / "x.txt"};
    auto written = app::save_text_with_dialog_result("地址清單.txt", "x");
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->ok);
    fake.answer = {platform::DialogOutcome::Chosen, dir / "missing" / "x.txt"};
    EXPECT_FALSE(app::save_text_with_dialog_result("地址清單.txt", "x")->ok);
    fake.answer = {platform::DialogOutcome::Unavailable, {}};
    // An unavailable dialog still returns a message, with ok false.
    EXPECT_FALSE(app::save_text_with_dialog_result("地址清單.txt", "x")->ok);
    fs::remove_all(dir);
}

TEST(HostServices, OpenDialogsAndLinks) {
    FakeDesktop fake;
    fake.answer = {platform::DialogOutcome::Chosen, "/tmp/a.png"};
    // "img" gives one image filter.
    EXPECT_EQ(app::pick_open_file_result("img").path, fs::path("/tmp/a.png"));
    EXPECT_EQ(fake.dialogs[0].title, "選擇 QR 碼圖片");
    EXPECT_EQ(fake.dialogs[0].filters.size(), 1u);
    fake.answer = {platform::DialogOutcome::Unavailable, {}};
    EXPECT_EQ(app::pick_open_file_result("txt").path, std::nullopt);
    EXPECT_TRUE(app::pick_open_file_result("txt").unavailable);
    fake.answer = {platform::DialogOutcome::NotStarted, {}};
    EXPECT_TRUE(app::pick_open_file_result("img").not_started);
    EXPECT_FALSE(app::pick_open_file_result("img").unavailable);
    fake.answer = {platform::DialogOutcome::Unavailable, {}};
    // dialogs[1] is the first "txt" request. It has two filters, with the all-files filter second.
    EXPECT_EQ(fake.dialogs[1].title, "選擇地址清單");
    ASSERT_EQ(fake.dialogs[1].filters.size(), 2u);
    EXPECT_EQ(fake.dialogs[1].filters[1].name, "全部檔案");

    // Only the URL that is_openable_url accepts reaches the fake's opener. The other two are
    // dropped.
    app::shell_open("https://example.org/tx/1");
    app::shell_open("ms-screenclip:");
    app::shell_open("http://example.org");
    EXPECT_EQ(fake.opened, (std::vector<std::string>{"https://example.org/tx/1"}));
}
