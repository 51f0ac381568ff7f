/*
 * Checks the program's QR reading mode at two levels: the helpers that pick the mode from the
 * arguments and format the result line, and the built program run as a child process. Both levels
 * share one 640x480 picture holding two codes and the exact line it must print, so a format change
 * in cli::qr_reader_outcome shows up in the unit and the whole-program tests alike. The status
 * encodes the outcome: 0 when an address is found, 1 when the picture reads but holds no address,
 * and 2 when no picture can be had.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/qr_mode.h"
#include "qr/picture_reader.h"
#include "qr/pictures/picture_file.h"
#include "qr/pictures/clipboard_linux.h"
#include "support/xvfb.h"
#include "sys/process.h"
#include "unit/qr/pictures.h"

namespace {

using Args = std::vector<std::string>;

const std::string BTC = "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa";
const std::string ETH = "0x52908400098527886E0F7030069857D2E4169EE7";

// Each row gives the argument vector, the file that --qrfile takes, and whether any reading mode
// is on. --qrfile takes the next argument whatever it is, even "--qrclip" or an empty text, and a
// second --qrfile is ignored. Matching is case-sensitive, and a trailing --qrfile selects nothing.
TEST(QrMode, WhichArgumentsSelectTheReader) {
    struct Case {
        Args args;
        std::optional<std::string> file;
        bool selected;
    };
    const Case cases[] = {
        {{"ambervane"}, std::nullopt, false},
        {{"ambervane", "--qrclip"}, std::nullopt, true},
        {{"ambervane", "--qrfile"}, std::nullopt, false},  // last argument: no mode
        {{"ambervane", "--qrfile", "a.png"}, "a.png", true},
        {{"ambervane", "--qrclip", "--qrfile", "a.png"}, "a.png", true},
        {{"ambervane", "--qrfile", "--qrclip"}, "--qrclip", true},
        {{"ambervane", "--qrfile", ""}, "", true},
        {{"ambervane", "--qrfile", "a.png", "--qrfile", "b.png"}, "a.png", true},
        {{"ambervane", "--QRFILE", "a.png"}, std::nullopt, false},
        {{"--qrfile", "x"}, "x", true},  // the program's own name is searched too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::qrfile_arg(c.args), c.file) << testing::PrintToString(c.args);
        EXPECT_EQ(cli::qr_reader_selected(c.args), c.selected) << testing::PrintToString(c.args);
    }
}

TEST(QrMode, ListFormAndEntryLines) {
    EXPECT_EQ(cli::list_form({}), "[]");
    EXPECT_EQ(cli::list_form({"a", ""}), "[\"a\", \"\"]");
    EXPECT_EQ(cli::list_form({std::string("q\"b\\n\nr\rt\tz\0e", 13)}), "[\"q\\\"b\\\\n\\nr\\rt\\tz\\0e\"]");
    EXPECT_EQ(cli::list_form({"\x01\x7f\u00a0\u3000\u200b\ufeff\u2028"}),
              "[\"\\u{1}\\u{7f}\\u{a0}\\u{3000}\\u{200b}\\u{feff}\\u{2028}\"]");
    EXPECT_EQ(cli::list_form({"青嵐 é 😀 ~"}), "[\"青嵐 é 😀 ~\"]");

    // Each entry becomes label=address, so an empty label leaves just the leading "="; the entry's
    // last two fields do not show in the line.
    EXPECT_EQ(cli::qr_entry_lines({{"冷錢包", BTC, "g", true}, {"", ETH, "", false}}),
              (std::vector<std::string>{"冷錢包=" + BTC, "=" + ETH}));
}

// Pastes two codes side by side at scale 4. The first holds a labelled BTC address with an ETH
// address on a second line; the second holds only non-address text containing a quote and a tab.
qr::GrayImage two_codes_640x480() {
    auto canvas = qrtest::blank(640, 480);
    qrtest::paste(canvas, qrtest::code("冷錢包 " + BTC + "\n" + ETH, 4), 10, 40);
    qrtest::paste(canvas, qrtest::code("a \"quoted\"\tthing", 4), 380, 40);
    return canvas;
}

// The expected line gives the picture size, then the address entries (the unlabelled ETH one as
// =address), then the other texts escaped by list_form. Full-width spaces separate the parts.
const std::string TWO_CODES_LINE = "圖 640x480　地址 [\"冷錢包=" + BTC + "\", \"=" + ETH +
                                   "\"]　其他 [\"a \\\"quoted\\\"\\tthing\"]\n";

TEST(QrMode, OutcomeLineAndStatus) {
    auto found = cli::qr_reader_outcome(two_codes_640x480());
    EXPECT_EQ(found.output, TWO_CODES_LINE);
    EXPECT_EQ(found.status, 0);

    // A URL is read but is no address, so the status is 1 even though a code decoded.
    auto canvas = qrtest::blank(300, 200);
    qrtest::paste(canvas, qrtest::code("https://example.org", 3), 10, 10);
    auto none = cli::qr_reader_outcome(canvas);
    EXPECT_EQ(none.output, "圖 300x200　地址 []　其他 [\"https://example.org\"]\n");
    EXPECT_EQ(none.status, 1);

    // A blank 8x9 canvas holds no code at all, which is still status 1, not an error.
    auto blank = cli::qr_reader_outcome(qrtest::blank(8, 9));
    EXPECT_EQ(blank.output, "圖 8x9　地址 []　其他 []\n");
    EXPECT_EQ(blank.status, 1);

    // A PictureResult built from a text is a failure: that text is printed alone and the status is
    // 2.
    auto failed = cli::qr_reader_outcome(qr::PictureResult(std::string("圖片檔太大")));
    EXPECT_EQ(failed.output, "圖片檔太大\n");
    EXPECT_EQ(failed.status, 2);
}

// The whole program, as a user runs it.
class QrProgram : public ::testing::Test {
protected:
    // Stops the test early when the program binary does not exist, and gives each test its own
    // temporary directory, which TearDown deletes.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(program_)) << "program not built";
        dir_ = qrtest::temp_dir("cli");
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // Puts the binary path in front as argv[0] and runs it with a 20-second limit.
    sys::ProcessRun run(Args args) {
        args.insert(args.begin(), program_);
        return sys::run_process(args, {std::chrono::seconds(20), 1 << 20});
    }

    std::string program_ = std::string(AMBERVANE_BINARY_DIR) + "/ambervane";
    std::filesystem::path dir_;
};

TEST_F(QrProgram, QrFileExitStatuses) {
    const std::string found = (dir_ / "two.png").string(), none = (dir_ / "none.jpg").string();
    ASSERT_TRUE(qrtest::write_png(found, two_codes_640x480()));
    ASSERT_TRUE(qrtest::write_jpeg(none, qrtest::blank(64, 32)));

    auto ok = run({"--qrfile", found});
    EXPECT_EQ(ok.status, sys::ProcessRun::Status::Exited);
    EXPECT_EQ(ok.exit_code, 0);
    EXPECT_EQ(ok.out, TWO_CODES_LINE);

    auto empty = run({"--qrclip", "--qrfile", none});  // the file wins over the clipboard
    EXPECT_EQ(empty.exit_code, 1);
    EXPECT_EQ(empty.out, "圖 64x32　地址 []　其他 []\n");

    // The system's reason is in the user's language.
    for (const auto& [locale, reason] : {std::pair{"C", "No such file or directory"}, std::pair{"zh_TW.UTF-8", "沒有此一檔案或目錄"}}) {
        // LC_ALL is set only for this iteration. A nonexistent file exits with 2, and the line is
        // the fixed prefix followed by the system's error text for that locale.
        qrtest::ScopedEnv language("LC_ALL", locale);
        auto missing = run({"--qrfile", (dir_ / "missing.png").string()});
        EXPECT_EQ(missing.exit_code, 2);
        EXPECT_EQ(missing.out, std::string("讀不到檔案：") + reason + "\n");
    }
}

// The window reads pictures in copies of the program itself: the program has the reader.
TEST_F(QrProgram, TheProgramIsItsOwnPictureReader) {
    const std::string png = (dir_ / "two.png").string();
    ASSERT_TRUE(qrtest::write_png(png, two_codes_640x480()));
    // The picture reader starts the program itself as a child with the encoded picture. Complete
    // with two texts shows that the child decoded both codes.
    auto picture = qr::read_image_file(png);
    ASSERT_TRUE(std::holds_alternative<qr::EncodedPicture>(picture));
    const qr::PictureCodes codes = qr::read_picture_codes(std::vector<std::string>{program_}, std::get<qr::EncodedPicture>(picture),
                                                         std::chrono::seconds(600));
    EXPECT_EQ(codes.end, qr::PictureCodes::End::Complete);
    EXPECT_EQ(codes.texts.size(), 2u);
}

TEST_F(QrProgram, QrClipReadsTheXClipboard) {
    qrtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
    // Pointing DISPLAY at the private Xvfb server and clearing WAYLAND_DISPLAY puts the child on
    // that server's clipboard, which starts empty.
    qrtest::ScopedEnv display("DISPLAY", xvfb.display().c_str()), wayland("WAYLAND_DISPLAY", nullptr);

    // An empty clipboard counts as no picture, so the status is 2 and the advice is built from
    // qr::snip_advice().
    auto empty = run({"--qrclip"});
    EXPECT_EQ(empty.exit_code, 2);
    EXPECT_EQ(empty.out, "剪貼簿裡沒有圖片。先截圖（" + qr::snip_advice() + "）或在圖片上按右鍵「複製」\n");

    const std::string png = (dir_ / "clip.png").string();
    ASSERT_TRUE(qrtest::write_png(png, two_codes_640x480()));
    // Once the PNG is offered as image/png, the clipboard path prints the same line as reading the
    // file.
    ASSERT_TRUE(qrtest::put_on_clipboard("image/png", png));
    auto ok = run({"--qrclip"});
    EXPECT_EQ(ok.exit_code, 0);
    EXPECT_EQ(ok.out, TWO_CODES_LINE);
}

}  // namespace
