// Pictures read off the UI thread, each in the program's reader process: one at a time in the
// order they came, and a read that did not finish says why instead of "no QR code".
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/import/import_files.h"
#include "app/import/picture_read.h"
#include "qr/encode.h"
#include "support/picture_reader.h"
#include "support/xvfb.h"
#include "unit/app/state/action_fixture.h"

using namespace action_test;

namespace {

class PictureRead : public AppTest {
protected:
    // Dropped pictures whose file names say which address their one code holds.
    app::ImportHost host() {
        app::ImportHost h;
        h.load_image_file = [this](const std::string& path) -> qr::EncodedPictureResult {
            loaded.push_back(path);
            auto code = qr::render_qr_image(codes.at(fs::path(path).filename().string()), 4);
            return readertest::encoded(*code, false);
        };
        h.read_picture_codes = readertest::read_codes;
        return h;
    }

    std::vector<std::string> notice_texts() const {
        std::vector<std::string> out;
        for (const app::Notice& n : app.import_box.import_notices) out.push_back(n.text);
        return out;
    }

    std::map<std::string, std::string> codes = {{"a.png", BTC}, {"b.png", TRON}, {"c.png", XRP}};
    std::vector<std::string> loaded;
};

const std::string SUMMARY_TAIL = " 個地址，已放進匯入框（前面的「QR」可以改成你的備註），核對頭尾後按「加入清單」";

}  // namespace

// Three pictures dropped at once: the second is handed to a worker only when the first has been
// read, and the reading notice says how many wait.
TEST_F(PictureRead, OneAtATimeInTheOrderTheyCame) {
    std::vector<std::function<void()>> handed;
    app::ImportHost h = host();
    h.run_in_background = [&](std::function<void()> job) {
        handed.push_back(std::move(job));
        return true;
    };
    app::import_dropped_files(app, {"/p/a.png", "/p/b.png", "/p/c.png"}, h);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{"正在讀圖片裡的 QR 碼…（還有 2 張圖等著讀，一次讀一張）"});
    EXPECT_EQ(app.import_box.import_notices[0].color(), slot(zq_theme::ACCENT));
    EXPECT_TRUE(app::poll_picture_reads(app));
    EXPECT_EQ(handed.size(), 1u) << "nothing more starts while the first is read";

    const std::vector<std::string> waiting = {"正在讀圖片裡的 QR 碼…（還有 1 張圖等著讀，一次讀一張）",
                                              "正在讀圖片裡的 QR 碼…"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        handed[i]();
        EXPECT_EQ(app::poll_picture_reads(app), i < 2);
        ASSERT_EQ(handed.size(), std::min<std::size_t>(i + 2, 3));
        std::vector<std::string> want = {"圖片裡讀到 1" + SUMMARY_TAIL};
        if (i < 2) want.push_back(waiting[i]);
        EXPECT_EQ(notice_texts(), want);
    }
    EXPECT_EQ(loaded, (std::vector<std::string>{"/p/a.png", "/p/b.png", "/p/c.png"}));
    EXPECT_EQ(app.import_box.import_text, "QR\t" + BTC + "\nQR\t" + TRON + "\nQR\t" + XRP + "\n");
}

// A read that did not finish says what happened, never that the picture holds no code; the box
// keeps what it had.
TEST_F(PictureRead, AReadThatDidNotFinishSaysWhy) {
    const auto not_found = [](const qr::EncodedPicture& p, std::chrono::milliseconds budget) {
        return qr::read_picture_codes(std::vector<std::string>{"/nonexistent/ambervane"}, p, budget);
    };
    struct Case {
        const char* what;
        std::string notice;
        int slot;
        const char* memory = nullptr;  // the reader's memory, beyond what it has at start
        bool killed = false;
        app::PictureCodesReader read = readertest::read_codes;
        bool no_thread = false;
        std::string picture = "a.png";
    };
    const std::vector<Case> cases = {
        {"killed", "讀圖片時出錯：讀圖的程式被系統中止（可能是記憶體不夠）", zq_theme::ERROR, nullptr, true},
        {"out of memory", "圖片裡的 QR 碼讀到一半記憶體不夠，已經停下來。請把圖裁小再試", zq_theme::WARNING, "67108864", false,
         readertest::read_codes, false, "big.png"},
        {"cannot start", "讀圖片時出錯：沒辦法啟動讀圖的程式", zq_theme::ERROR, nullptr, false, not_found},
        {"no reader", "讀圖片時出錯：沒辦法啟動讀圖的程式", zq_theme::ERROR, nullptr, false, nullptr},
        {"no thread", "讀圖片時出錯：現在沒辦法開始讀圖，請再試一次", zq_theme::ERROR, nullptr, false,
         readertest::read_codes, true},
    };
    for (const Case& c : cases) {
        if (c.memory && !readertest::memory_can_run_out) continue;
        SCOPED_TRACE(c.what);
        app = app::App{};
        app.import_box.import_text = "留著";
        qrtest::ScopedEnv memory("AMBERVANE_TEST_READER_MEMORY", c.memory);
        qrtest::ScopedEnv killed("AMBERVANE_TEST_READER_KILLED", c.killed ? "1" : nullptr);
        app::ImportHost h = host();
        h.read_picture_codes = c.read;
        if (c.picture == "big.png")
            h.load_image_file = [](const std::string&) -> qr::EncodedPictureResult {
                return qr::EncodedPicture{qrtest::plain_png(6000, 6000), qr::PictureKind::Png, false};
            };
        if (c.no_thread) h.run_in_background = [](std::function<void()>) { return false; };
        app::import_dropped_files(app, {"/p/" + c.picture}, h);
        EXPECT_FALSE(app::poll_picture_reads(app));
        EXPECT_EQ(notice_texts(), std::vector<std::string>{c.notice});
        if (!app.import_box.import_notices.empty()) EXPECT_EQ(app.import_box.import_notices[0].color(), slot(c.slot));
        EXPECT_EQ(app.import_box.import_text, "留著");
    }
}
