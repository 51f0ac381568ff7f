// The phone import screen: its texts in a 360-point column, and each way of bringing addresses
// in: the screen sets its click flags and they are carried out right after it is drawn, as the
// UI pass does for either layout, through the import services (fakes here: the open dialog, the
// clipboard).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/draw/ui_text.h"
#include "app/shell/host.h"
#include "app/state/frame_logic.h"
#include "app/import/import_box.h"
#include "app/import/import_clicks.h"
#include "app/views/import_window.h"
#include "app/widgets/text.h"
#include "app/mobile/import_screen.h"
#include "qr/pictures/picture_file.h"
#include "support/draw_picture.h"
#include "support/file_text.h"
#include "support/picture_reader.h"
#include "support/view_harness.h"
#include "support/xvfb.h"
#include "unit/app/views/import_fixtures/several_codes.h"
#include "unit/app/views/view_data_dir.h"

namespace fs = std::filesystem;
using viewtest::ViewHarness;

namespace {

const fs::path FIXTURES = import_fixture::DIR;
const viewtest::Screen PHONE{360, 740, true};

const std::string BTC = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
const std::string TRON = "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb";
const std::string DOGE = "DEa7damK8MsbdCJztidBasZKVsDLJifWfE";
const std::string XRP = "rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh";
const std::string EMPTY_CLIPBOARD = "剪貼簿是空的。先到錢包 App 的收款頁按「複製地址」";

class ImportScreen : public viewtest::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        fs::create_directories(dir_);
        app->import_box.import_open = true;
        host.pick_open_file = [this](std::string_view kind) {
            picked_kinds.emplace_back(kind);
            return app::PickResult{pick, no_dialog};
        };
        host.load_image_file = qr::read_image_file;
        host.read_clipboard_image = [this] { return clipboard_picture; };
        host.read_picture_codes = readertest::read_codes;
        host.read_clipboard_text = [this] { return clipboard_text; };
    }

    void open(ViewHarness& h) {
        h.frame([this] {
            app::ImportClicks clicks;
            mobile::import_screen(*app, clicks);
            app::handle_import_clicks(*app, clicks, true, host);
            app::take_record_saves(*app, true);  // as the frames after it do
        });
        h.frame();
    }

    std::vector<std::string> notices() const {
        std::vector<std::string> out;
        for (const app::Notice& n : app->import_box.import_notices) out.push_back(n.text);
        return out;
    }

    // A file of the data folder with these bytes.
    fs::path write_file(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }

    std::unique_ptr<app::App> app = viewtest::fixture_app();
    app::ImportHost host;
    std::optional<fs::path> pick;
    bool no_dialog = false;
    std::vector<std::string> picked_kinds;
    qr::EncodedPictureResult clipboard_picture = std::string("剪貼簿裡沒有圖片");
    std::optional<std::string> clipboard_text;
};

}  // namespace

TEST_F(ImportScreen, ShowsItsTextsWithinTheColumn) {
    ViewHarness h(PHONE);
    app->import_box.import_notices = {app::make_notice(zq_theme::SUCCESS, "圖片裡讀到 3 個地址，已放進匯入框，核對頭尾後按「加入清單」"),
                           app::make_notice(zq_theme::WARNING, "讀到一個 QR，但內容不是支援的地址：https://example.com/hello")};
    open(h);
    for (const char* text : {
             "匯入／新增地址",
             "返回",
             "先把地址放進下面的框，核對後按「加入清單」。",
             "加入到群組",
             "👁 範例：遠古／名人地址（觀察組）",
             "📷 掃 QR 碼",
             "🖼 相簿圖片",
             "📋 貼上",
             "✏ 手動輸入",
             "📄 地址清單檔",
             "（空的）",
             "點框框可以修改、加備註（例如：冷錢包 BTC\u3000bc1q……）",
             "圖片裡讀到 3 個地址，已放進匯入框，核對頭尾後按「加入清單」",
             "讀到一個 QR，但內容不是支援的地址：https://example.com/hello",
             "加入清單",
             "清空",
             "0x 地址會一起查以太坊、BSC、Polygon；3 開頭的地址會一起查 BTC 與萊特幣。電腦版的「📱 用 QR 碼傳到手機」也可以直接掃，備註一起帶過來。",
             "只需要「地址」（公開的收款地址）。千萬不要輸入助記詞或私鑰——這支 App 用不到。",
         })
        EXPECT_TRUE(h.shows(text)) << text;

    // Nothing reaches past the column; "返回" ends at its right edge, on the title's line.
    const float right = 360 - ImGui::GetStyle().WindowPadding.x;
    for (const app::ui::DrawnItem& item : h.items()) EXPECT_LE(item.x1, right + 0.5f) << item.label;
    EXPECT_NEAR(h.find("返回")->x1, right, 0.5f);
    EXPECT_LT(h.find("返回")->y0, h.find("匯入／新增地址")->y1);
    // Two wide buttons and the gap between them fill a row; the list file's stands alone at the left.
    const auto* scan = h.find("📷 掃 QR 碼");
    const auto* album = h.find("🖼 相簿圖片");
    EXPECT_EQ(scan->y0, album->y0);
    EXPECT_NEAR(album->x1, right, 1.0f);
    EXPECT_NEAR(scan->x1 - scan->x0, album->x1 - album->x0, 0.5f);
    EXPECT_GE(scan->y1 - scan->y0, 44);
    EXPECT_EQ(h.find("📄 地址清單檔")->x0, scan->x0);
    EXPECT_NEAR(h.find("📄 地址清單檔")->x1, scan->x1, 0.5f);
    // The box is at least 90 points high; the notices stand under it, in list order.
    const auto* box = h.find("（空的）");
    EXPECT_GE(h.find("點框框可以修改、加備註（例如：冷錢包 BTC\u3000bc1q……）")->y0 - box->y0, 90);
    EXPECT_LT(h.find("圖片裡讀到 3 個地址，已放進匯入框，核對頭尾後按「加入清單」")->y0,
              h.find("讀到一個 QR，但內容不是支援的地址：https://example.com/hello")->y0);
    const auto* add = h.find("加入清單");
    EXPECT_GE(add->x1 - add->x0, 120);
    EXPECT_GE(add->y1 - add->y0, 42);
}

TEST_F(ImportScreen, BackClosesAndKeepsTheBox) {
    ViewHarness h(PHONE);
    app->import_box.import_text = "留著";
    app->import_box.import_notices = {app::make_notice(zq_theme::SUCCESS, "已加入 1 個地址")};
    open(h);
    ASSERT_TRUE(h.click("返回"));
    EXPECT_FALSE(app->import_box.import_open);
    EXPECT_TRUE(app->import_box.import_notices.empty());
    EXPECT_EQ(app->import_box.import_text, "留著");
}

TEST_F(ImportScreen, SampleAddAndClear) {
    ViewHarness h(PHONE);
    app->import_box.import_text = "甲";
    open(h);
    ASSERT_TRUE(h.click("👁 範例：遠古／名人地址（觀察組）"));
    EXPECT_EQ(app->import_box.import_text, "甲\n" + std::string(app::SAMPLE_WATCH_LIST));

    // Added, the sample is a watch group of its own; the box keeps the line the list could not
    // take, and the screen stays open.
    ASSERT_TRUE(h.click("加入清單"));
    EXPECT_EQ(app->records.addresses.size(), 5u);
    EXPECT_EQ(app->records.groups.back().name, "遠古與名人地址");
    EXPECT_TRUE(app->records.groups.back().watch);
    EXPECT_EQ(app->import_box.import_text, "甲");
    ASSERT_GE(notices().size(), 2u);
    EXPECT_EQ(notices()[0], "已加入 2 個地址");
    EXPECT_TRUE(h.shows("已加入 2 個地址"));
    EXPECT_TRUE(app->import_box.import_open);
    EXPECT_NE(read_file("addresses.json").find("1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa"), std::string::npos);

    ASSERT_TRUE(h.click("清空"));
    EXPECT_TRUE(app->import_box.import_text.empty());
    EXPECT_TRUE(app->import_box.import_notices.empty());
    EXPECT_TRUE(h.shows("（空的）"));
}

// The result line keeps its room before a result and after "清空": "加入清單" stays where the
// finger is when "已加入 1 個地址" comes and goes.
TEST_F(ImportScreen, TheResultLineKeepsItsRoom) {
    ViewHarness h(PHONE);
    app->import_box.import_text = BTC;
    open(h);
    const auto add_top = [&] {
        const auto* add = h.find("加入清單");
        return add ? add->y0 : -1.0f;
    };
    const float before = add_top();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(h.click("加入清單"));
    h.frame();
    ASSERT_TRUE(h.shows("已加入 1 個地址"));
    EXPECT_EQ(add_top(), before) << "the result line pushed the button down";
    ASSERT_TRUE(h.click("清空"));
    h.frame();
    EXPECT_FALSE(h.shows("已加入 1 個地址"));
    EXPECT_EQ(add_top(), before);
}

TEST_F(ImportScreen, Paste) {
    using zq_theme::ERROR;
    using zq_theme::WARNING;
    struct Case {
        const char* name;
        std::optional<std::string> clipboard;
        std::string box;
        std::vector<std::string> notices;
        int slot = 0;  // the notice's colour
    };
    const std::vector<Case> cases = {
        {"an address", BTC, "已有的一行\n" + BTC, {}},
        {"lines with a byte-order mark", "\xEF\xBB\xBF" "冷\t" + BTC + "\n", "已有的一行\n冷\t" + BTC + "\n", {}},
        {"invalid UTF-8", "備\xFF註 " + BTC, "已有的一行\n備\uFFFD註 " + BTC, {}},
        {"no text", std::nullopt, "已有的一行", {EMPTY_CLIPBOARD}, WARNING},
        {"empty", "", "已有的一行", {EMPTY_CLIPBOARD}, WARNING},
        {"white space only", " \n\t\u3000", "已有的一行", {EMPTY_CLIPBOARD}, WARNING},
        {"more than a list file may hold", std::string(app::MAX_IMPORT_TEXT_BYTES + 1, 'a'), "已有的一行",
         {"剪貼簿的文字太大"}, ERROR},
    };
    for (const Case& c : cases) {
        ViewHarness h(PHONE);
        app->import_box.import_text = "已有的一行";
        app->import_box.import_notices = {app::make_notice(zq_theme::ERROR, "上一次的訊息")};
        clipboard_text = c.clipboard;
        open(h);
        ASSERT_TRUE(h.click("📋 貼上")) << c.name;
        EXPECT_EQ(app->import_box.import_text, c.box) << c.name;
        EXPECT_EQ(notices(), c.notices) << c.name;
        for (const std::string& n : c.notices) EXPECT_TRUE(h.shows(n)) << c.name;
        if (!c.notices.empty()) {
            EXPECT_EQ(app->import_box.import_notices[0].color(), zq_theme::slot_color(c.slot)) << c.name;
        }
    }
}

TEST_F(ImportScreen, ListFile) {
    const std::string bom_list = testsupport::file_text(FIXTURES / "list_with_bom.txt");
    ASSERT_EQ(bom_list.rfind("\xEF\xBB\xBF", 0), 0u);
    struct Case {
        const char* name;
        std::optional<fs::path> file;
        std::string box;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases = {
        {"with a byte-order mark", FIXTURES / "list_with_bom.txt", "已有的一行\n" + bom_list.substr(3), {"上一次的訊息"}},
        {"invalid UTF-8", write_file("latin1.txt", "caf\xE9 " + BTC + "\n"), "已有的一行\ncaf\uFFFD " + BTC + "\n",
         {"上一次的訊息"}},
        {"exactly at the limit", write_file("limit.txt", std::string(app::MAX_IMPORT_TEXT_BYTES, 'a')),
         "已有的一行\n" + std::string(app::MAX_IMPORT_TEXT_BYTES, 'a'), {"上一次的訊息"}},
        {"one byte too many", write_file("big.txt", std::string(app::MAX_IMPORT_TEXT_BYTES + 1, 'a')), "已有的一行",
         {"檔案太大"}},
        {"gone", dir_ / "missing.txt", "已有的一行", {"讀不到檔案：No such file or directory"}},
        {"a folder", dir_, "已有的一行", {"讀不到檔案：Is a directory"}},
        {"cancelled", std::nullopt, "已有的一行", {"上一次的訊息"}},
        // A file read leaves the notices as they were, as in the desktop window.
    };
    for (const Case& c : cases) {
        ViewHarness h(PHONE);
        app->import_box.import_text = "已有的一行";
        app->import_box.import_notices = {app::make_notice(zq_theme::ERROR, "上一次的訊息")};
        picked_kinds.clear();
        pick = c.file;
        open(h);
        ASSERT_TRUE(h.click("📄 地址清單檔")) << c.name;
        EXPECT_EQ(picked_kinds, std::vector<std::string>{"txt"}) << c.name;
        EXPECT_TRUE(app->import_box.import_text == c.box) << c.name;  // not printed: up to 2 MB
        EXPECT_EQ(notices(), c.notices) << c.name;
    }

    // Without any open dialog the screen says so.
    ViewHarness h(PHONE);
    no_dialog = true;
    pick.reset();
    open(h);
    ASSERT_TRUE(h.click("📄 地址清單檔"));
    EXPECT_EQ(notices(), std::vector<std::string>{app::no_file_dialog_text()});
}

TEST_F(ImportScreen, AlbumPictureWithSeveralCodes) {
    ViewHarness h(PHONE);
    open(h);
    pick = import_fixture::SEVERAL_CODES;
    ASSERT_TRUE(h.click("🖼 相簿圖片"));
    EXPECT_EQ(picked_kinds, std::vector<std::string>{"img"});
    EXPECT_EQ(app->import_box.import_text, import_fixture::SEVERAL_CODES_TEXT);
    const std::vector<std::string>& expected = import_fixture::SEVERAL_CODES_NOTICES;
    EXPECT_EQ(notices(), expected);
    for (const std::string& s : expected) EXPECT_TRUE(h.shows(s)) << s;
    // Every line of the box reads to its end within the column.
    for (const app::ui::DrawnItem& item : h.items()) EXPECT_LE(item.x1, 360.5f) << item.label;
    viewtest::keep_picture("phone_import_picture_read.png");

    // A file that is no picture: the reader's own text, alone.
    pick = write_file("not_a_picture.png", "no picture here");
    ASSERT_TRUE(h.click("🖼 相簿圖片"));
    ASSERT_EQ(app->import_box.import_notices.size(), 1u);
    const qr::PictureResult direct = qr::load_image_file((dir_ / "not_a_picture.png").string());
    ASSERT_TRUE(std::holds_alternative<std::string>(direct));
    EXPECT_EQ(notices()[0], std::get<std::string>(direct));
}

TEST_F(ImportScreen, ScanReadsTheClipboardPicture) {
    struct Case {
        const char* name;
        qr::EncodedPictureResult picture;
        std::string box;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases = {
        {"two codes", qr::read_image_file((FIXTURES / "two_addresses.png").string()),
         "QR\t" + DOGE + "\nQR\t" + XRP + "\n",
         {"剪貼簿的圖裡讀到 2 個地址，已放進匯入框（前面的「QR」可以改成你的備註），核對頭尾後按「加入清單」"}},
        {"no picture", std::string("剪貼簿裡沒有圖片"), "", {"剪貼簿裡沒有圖片"}},
    };
    for (const Case& c : cases) {
        ViewHarness h(PHONE);
        app->import_box.import_text.clear();
        clipboard_picture = c.picture;
        open(h);
        ASSERT_TRUE(h.click("📷 掃 QR 碼")) << c.name;
        EXPECT_EQ(app->import_box.import_text, c.box) << c.name;
        EXPECT_EQ(notices(), c.notices) << c.name;
    }
}

// The window's own clipboard services: the toolkit's text (its emoji mapped back) and the
// desktop's clipboard picture.
TEST_F(ImportScreen, WindowClipboard) {
    const app::ImportHost window = app::real_import_host();
    host.read_clipboard_text = window.read_clipboard_text;
    ViewHarness h(PHONE);
    open(h);
    ImGui::SetClipboardText(app::ui_text("🧊 冷錢包 " + BTC).c_str());
    ASSERT_TRUE(h.click("📋 貼上"));
    EXPECT_EQ(app->import_box.import_text, "🧊 冷錢包 " + BTC);

    qrtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
    qrtest::ScopedEnv display("DISPLAY", xvfb.display().c_str());
    qrtest::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ASSERT_TRUE(qrtest::put_on_clipboard("image/png", (FIXTURES / "two_addresses.png").string()));
    host.read_clipboard_image = window.read_clipboard_image;
    app->import_box.import_text.clear();
    ASSERT_TRUE(h.click("📷 掃 QR 碼"));
    EXPECT_EQ(app->import_box.import_text, "QR\t" + DOGE + "\nQR\t" + XRP + "\n");
}

// "✏ 手動輸入" and a tap on the box both put the keyboard into it.
TEST_F(ImportScreen, TypingIntoTheBox) {
    for (const char* way : {"✏ 手動輸入", "（空的）"}) {
        ViewHarness h(PHONE);
        app->import_box.import_text.clear();
        open(h);
        ASSERT_TRUE(h.click(way)) << way;
        h.type("冷錢包 ");
        h.type(BTC);
        EXPECT_EQ(app->import_box.import_text, "冷錢包 " + BTC) << way;
        viewtest::keep_picture("phone_import_typing.png");
        // A button takes the keyboard away; the box shows the text wrapped again, and it adds.
        ASSERT_TRUE(h.click("加入清單")) << way;
        EXPECT_EQ(app->records.addresses.back().addr, BTC) << way;
        EXPECT_EQ(app->records.addresses.back().label, "冷錢包") << way;
        app->records.addresses.pop_back();
        app->figures.changed(app::figure_inputs::LIST);
    }
}

// The box shows every line to its end, so the head and tail of each address can be checked.
TEST_F(ImportScreen, LongLinesWrapInTheBox) {
    ViewHarness h(PHONE);
    app->import_box.import_text = std::string(app::SAMPLE_WATCH_LIST) + "兩個地址寫在同一行 " + BTC + " " + TRON;
    open(h);
    const app::ui::DrawnItem* box = h.find(app->import_box.import_text);
    ASSERT_NE(box, nullptr);
    EXPECT_LE(box->x1, 360 - ImGui::GetStyle().WindowPadding.x + 0.5f);
    EXPECT_GE(box->y1 - box->y0, 5 * app::ui::size::HINT + 16 - 0.5f);  // four lines, the last wrapped
    viewtest::keep_picture("phone_import_sample.png");
}
