// The picture reader in a process of its own: what it reads back, and how each way a read can
// end early is told apart from a picture without a code.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "qr/picture_reader.h"
#include "sys/process.h"
#include "support/picture_reader.h"
#include "support/xvfb.h"
#include "unit/qr/pictures.h"

namespace {

using End = qr::PictureCodes::End;
using namespace std::chrono_literals;

const std::string BTC = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";

qr::EncodedPicture png(std::string bytes) { return qr::EncodedPicture{std::move(bytes), qr::PictureKind::Png, false}; }

std::string png_of(const qr::GrayImage& image) {
    const auto path = (qrtest::temp_dir("reader") / "p.png").string();
    EXPECT_TRUE(qrtest::write_png(path, image));
    return qrtest::read_bytes(path);
}

// Codes of one module a pixel, touching: decoding them takes far longer than any budget here.
qr::GrayImage tiled_codes() {
    const qr::GrayImage code = qrtest::code(BTC, 1);
    qr::GrayImage img = qrtest::blank(1000, 1000);
    for (std::size_t y = 0; y < img.height; ++y)
        for (std::size_t x = 0; x < img.width; ++x)
            img.pixels[y * img.width + x] = code.pixels[(y % code.height) * code.width + x % code.width];
    return img;
}

TEST(PictureReader, HowAReadEnds) {
    // The reader may take 64 MiB beyond what it holds at start: a decoder that set aside the
    // pixels of a pixel bomb would run out, so its refusal shows it set aside none.
    const char* small_memory = "67108864";
    qr::GrayImage with_code = qrtest::blank(400, 400);
    qrtest::paste(with_code, qrtest::code(BTC, 4), 50, 50);
    struct Case {
        const char* what;
        qr::EncodedPicture picture;
        End end;
        std::vector<std::string> texts;
        std::string detail;
        const char* memory = nullptr;
        bool killed = false;
        std::vector<std::string> program = {readertest::program()};
        std::chrono::milliseconds budget = 600s;  // never reached, however busy the machine
    };
    const std::vector<Case> cases = {
        {"a code", png(png_of(with_code)), End::Complete, {BTC}, ""},
        {"a BMP from the clipboard", readertest::encoded(with_code), End::Complete, {BTC}, ""},
        {"no code", png(png_of(qrtest::blank(300, 200))), End::Complete, {}, ""},
        {"not a PNG", png("not a picture"), End::Undecodable, {}, "不是 PNG 格式的內容"},
        {"PNG bomb", png(qrtest::plain_png(9000, 9000)), End::Undecodable, {}, "圖片太大（9000x9000，超過 4000 萬像素）",
         small_memory},
        {"JPEG bomb", qr::EncodedPicture{qrtest::jpeg_claiming(9209, 9472), qr::PictureKind::Jpeg, false}, End::Undecodable, {},
         "圖片太大（9209x9472，超過 4000 萬像素）", small_memory},
        {"out of memory", png(qrtest::plain_png(6000, 6000)), End::OutOfMemory, {}, "", small_memory},
        {"killed", png(png_of(with_code)), End::Failed, {}, "讀圖片時出錯：讀圖的程式被系統中止（可能是記憶體不夠）", nullptr,
         true},
        {"cannot start", png(png_of(with_code)), End::Failed, {}, "讀圖片時出錯：沒辦法啟動讀圖的程式", nullptr, false,
         {"/nonexistent/ambervane"}},
        {"no program", png(png_of(with_code)), End::Failed, {}, "讀圖片時出錯：沒辦法啟動讀圖的程式", nullptr, false, {}},
        {"ends without a word", png(png_of(with_code)), End::Failed, {}, "讀圖片時出錯：讀圖的程式沒有正常結束", nullptr,
         false, {"/bin/true"}},
        {"time limit", png(png_of(tiled_codes())), End::TimeLimit, {}, "", nullptr, false, {readertest::program()}, 1s},
    };
    ASSERT_LT(qrtest::jpeg_claiming(9209, 9472).size(), 1000u);
    for (const Case& c : cases) {
        if (c.end == End::OutOfMemory && !readertest::memory_can_run_out) continue;
        SCOPED_TRACE(c.what);
        qrtest::ScopedEnv memory("AMBERVANE_TEST_READER_MEMORY", c.memory);
        qrtest::ScopedEnv killed("AMBERVANE_TEST_READER_KILLED", c.killed ? "1" : nullptr);
        const qr::PictureCodes got = qr::read_picture_codes(c.program, c.picture, c.budget);
        EXPECT_EQ(got.end, c.end);
        if (c.end != End::TimeLimit) EXPECT_EQ(got.texts, c.texts);
        EXPECT_EQ(got.detail, c.detail);
    }
}

// The window's own reader is the program's: until the program names itself, no reader starts
// (a test program would start itself).
TEST(PictureReader, OwnProgramOnlyOnceNamed) {
    const qr::EncodedPicture picture = readertest::encoded(qrtest::code(BTC, 4));
    EXPECT_EQ(qr::read_with_own_program(picture, 600s).detail, "讀圖片時出錯：沒辦法啟動讀圖的程式");
    qr::set_own_program({readertest::program()});
    const qr::PictureCodes got = qr::read_with_own_program(picture, 600s);
    qr::set_own_program({});
    EXPECT_EQ(got.end, End::Complete);
    EXPECT_EQ(got.texts, std::vector<std::string>{BTC});
}

// Started through the dynamic loader, as a debugger or a tracing tool may start it, the program
// still starts its own reader: the running file is then the loader's, which is started again
// with the program's file.
TEST(PictureReader, OwnProgramStartsThroughTheLoader) {
    const qr::EncodedPicture picture = readertest::encoded(qrtest::code(BTC, 4));
    const std::string program = readertest::program();
    const std::string kind(qr::kind_key(picture.kind));
    const std::vector<std::vector<std::string>> starts = {
        {program, "--read-as-the-window", kind},
        {"/lib64/ld-linux-x86-64.so.2", program, "--read-as-the-window", kind},
    };
    for (const std::vector<std::string>& argv : starts) {
        SCOPED_TRACE(argv[0]);
        const sys::ProcessRun run = sys::run_process(argv, {std::chrono::minutes(10)}, picture.bytes);
        EXPECT_EQ(run.status, sys::ProcessRun::Status::Exited);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, BTC + "\n");
    }
}

}  // namespace
