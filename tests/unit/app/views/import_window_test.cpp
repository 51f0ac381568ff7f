// The import window: what it decides, its texts and buttons, and the ways of bringing addresses
// in, each drawn in the shared window form with its clicks carried out right after, as the UI
// pass does it.
#include <gtest/gtest.h>

#include "qr/pictures/clipboard_linux.h"
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "app/draw/panels.h"
#include "app/draw/ui_text.h"
#include "app/state/frame_logic.h"
#include "app/shell/host.h"
#include "app/import/import_clicks.h"
#include "app/import/picture_read.h"
#include "app/views/import_window.h"
#include "chains/address.h"
#include "qr/pictures/picture_file.h"
#include "store/addresses.h"
#include "store/list_text.h"
#include "support/draw_picture.h"
#include "support/picture_reader.h"
#include "support/view_harness.h"
#include "support/xvfb.h"
#include "unit/app/views/import_fixtures/several_codes.h"
#include "view_data_dir.h"

namespace fs = std::filesystem;
using app::ui::ItemKind;
using viewtest::ViewHarness;

namespace {

const fs::path FIXTURES = import_fixture::DIR;
const char* const TITLE = "匯入／新增地址";

const std::string BTC = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
const std::string TRON = "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb";
const std::string DOGE = "DEa7damK8MsbdCJztidBasZKVsDLJifWfE";
const std::string XRP = "rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh";

std::vector<store::Group> groups_named(std::vector<std::pair<std::string, bool>> named) {
    std::vector<store::Group> out;
    for (auto& [name, watch] : named) out.push_back({name, 1000000.0, watch});
    return out;
}

// The window as the UI pass draws it, on a fixture list with a private data folder; the open
// dialog answers with `pick`.
class ImportWindow : public viewtest::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        app->import_box.import_open = true;
        host.pick_open_file = [this](std::string_view kind) {
            picked_kinds.emplace_back(kind);
            return app::PickResult{pick, false};
        };
        host.load_image_file = qr::read_image_file;
        host.read_clipboard_image = [] { return qr::EncodedPictureResult(std::string("剪貼簿裡沒有圖片")); };
        host.read_picture_codes = readertest::read_codes;
        host.clipboard_sequence = [] { return std::optional<std::uint32_t>(1); };
        host.start_snipping_tool = [this] {
            ++snips_started;
            return std::optional<std::string>();
        };
    }

    void open(ViewHarness& h) {
        h.bare_frame([this] {
            if (!app->import_box.import_open) return;
            app::ImportClicks c;
            bool window_open = true;
            app::panel::shared_window(TITLE, window_open, [&] { app::import_window(*app, c); });
            app::handle_import_clicks(*app, c, window_open, host);
            clicks.image_file |= c.image_file;
            clicks.clipboard_image |= c.clipboard_image;
            clicks.screen_snip |= c.screen_snip;
            clicks.add |= c.add;
            clicks.text_file |= c.text_file;
            clicks.close |= c.close;
        });
        // A window sized by its content settles in its second frame.
        h.frame();
        h.frame();
    }

    // A click, then one frame more: a window sized by its content follows a change of the
    // content (new notices) one frame later.
    bool click(ViewHarness& h, std::string_view text) {
        const bool clicked = h.click(text);
        h.frame();
        return clicked;
    }

    std::vector<std::string> notices() const {
        std::vector<std::string> out;
        for (const app::Notice& n : app->import_box.import_notices) out.push_back(n.text);
        return out;
    }

    // Pastes text into the box as Ctrl+V does.
    void paste(ViewHarness& h, const std::string& text) {
        ASSERT_TRUE(click(h, "把地址貼在這裡"));
        ImGui::SetClipboardText(app::ui_text(text).c_str());
        ImGui::GetIO().KeyCtrl = true;
        h.press(ImGuiKey_V);
        ImGui::GetIO().KeyCtrl = false;
    }

    std::unique_ptr<app::App> app = viewtest::fixture_app();
    app::ImportHost host;
    std::optional<fs::path> pick;
    std::vector<std::string> picked_kinds;
    app::ImportClicks clicks;
    int snips_started = 0;
};

}  // namespace

TEST(ImportWindowDecisions, SampleWatchListIsAWatchGroupOfTwoWellKnownAddresses) {
    const std::string sample(app::SAMPLE_WATCH_LIST);
    EXPECT_EQ(sample.rfind("# 觀察：遠古與名人地址\n", 0), 0u);
    EXPECT_EQ(std::count(sample.begin(), sample.end(), '\n'), 3);
    EXPECT_EQ(sample.back(), '\n');
    EXPECT_EQ(store::list_group_headers(sample), (std::vector<store::GroupHeader>{{"遠古與名人地址", true}}));

    const store::ParsedList parsed = store::parse_address_list(sample);
    EXPECT_TRUE(parsed.rejected.empty());
    ASSERT_EQ(parsed.entries.size(), 2u);
    for (const store::AddressEntry& e : parsed.entries) {
        EXPECT_FALSE(e.label.empty());
        EXPECT_EQ(e.group, "遠古與名人地址");
    }
    // A Bitcoin address of the kind that begins with "1", then an Ethereum address whose mixed
    // case is its EIP-55 checksum.
    const std::string& btc = parsed.entries[0].addr;
    const std::string& eth = parsed.entries[1].addr;
    EXPECT_EQ(btc[0], '1');
    EXPECT_EQ(chains::classify_address(btc).chains, std::vector<chains::Chain>{chains::Chain::Btc});
    EXPECT_EQ(chains::classify_address(eth).chains,
              (std::vector<chains::Chain>{chains::Chain::Eth, chains::Chain::Bsc, chains::Chain::Pol}));
    EXPECT_TRUE(std::any_of(eth.begin() + 2, eth.end(), ::isupper));
    EXPECT_TRUE(std::any_of(eth.begin() + 2, eth.end(), ::islower));
    // One letter of another case breaks it.
    std::string broken = eth;
    const auto upper = std::find_if(broken.begin() + 2, broken.end(), ::isupper);
    *upper = static_cast<char>(std::tolower(*upper));
    EXPECT_FALSE(chains::classify_address(broken).ok());
}

TEST(ImportWindowDecisions, ImportTarget) {
    const auto groups = groups_named({{"卡A", false}, {"鯨魚", true}});
    struct Case {
        std::string current, shown;
    };
    for (const Case& c : std::vector<Case>{
             {"卡A", "卡A"},
             {"鯨魚", "鯨魚"},                // a watch group may be the target
             {"我的錢包", "我的錢包"},        // with no such group
             {"已刪除的群組", "我的錢包"},    // deleted or renamed
             {"", "我的錢包"},
             {"卡a", "我的錢包"},             // exact comparison
         })
        EXPECT_EQ(app::import_target_name(c.current, groups), c.shown) << c.current;
}

TEST(ImportWindowDecisions, PickerEntries) {
    using C = app::GroupChoice;
    struct Case {
        std::vector<std::pair<std::string, bool>> groups;
        std::vector<C> entries;
    };
    for (const Case& c : std::vector<Case>{
             {{}, {{"我的錢包", false}}},
             {{{"卡A", false}, {"鯨魚", true}}, {{"我的錢包", false}, {"卡A", false}, {"鯨魚", true}}},
             {{{"卡A", false}, {"我的錢包", false}}, {{"卡A", false}, {"我的錢包", false}}},
             {{{"我的錢包", true}}, {{"我的錢包", true}}},
         })
        EXPECT_EQ(app::group_combo_choices(groups_named(c.groups)), c.entries);
    EXPECT_EQ(app::group_choice_text({"卡A", false}), "📁 卡A");
    EXPECT_EQ(app::group_choice_text({"鯨魚", true}), "👁 鯨魚");
}

TEST_F(ImportWindow, ShowsItsTextsAndNoticesWithinItsWidth) {
    ViewHarness h;
    app->import_box.import_notices = {app::make_notice(zq_theme::SUCCESS, "已加入 2 個地址"),
                           app::make_notice(zq_theme::ERROR, "打錯的 bc1q　→ 不是支援的地址")};
    open(h);
    for (const char* text : {
             "每行一個地址，前面可以加備註（空白、逗號或 Tab 隔開）。例如：",
             "冷錢包 BTC\u3000bc1q……\n冷錢包 ETH\u30000x……",
             "0x 地址會一起查以太坊、BSC、Polygon；3 開頭的地址會一起查 BTC 與萊特幣。手機版分享出來的地址清單檔也可以直接讀入。",
             "加入到群組",
             "👁 範例：遠古／名人地址",
             "一段文字裡也可以自己分組：在地址前面加一行「# 群組：卡A」或「# 觀察：鯨魚」",
             "把地址貼在這裡",
             "QR 碼：",
             "🖼 從圖片檔讀…",
             "📋 讀剪貼簿的圖",
             "✂ 截圖辨識",
             "也可以直接把 QR 圖片檔或地址清單檔拖進這個視窗。手機版「顯示 QR 碼」的畫面截圖也讀得到（備註一起帶過來）。",
             "已加入 2 個地址",
             "打錯的 bc1q　→ 不是支援的地址",
             "加入清單",
             "從文字檔讀入…",
             "關閉",
             "只需要「地址」（公開的收款地址）。千萬不要貼助記詞或私鑰——這支程式用不到，也不該出現在網路上。",
         })
        EXPECT_TRUE(h.shows(text)) << text;

    // Everything stands within the 640 points of content, "關閉" at its right end, the box as
    // wide as the content, and the window as wide as the content and its margins.
    const float left = h.find("加入清單")->x0;
    for (const app::ui::DrawnItem& item : h.items()) EXPECT_LE(item.x1, left + 640.5f) << item.label;
    EXPECT_NEAR(h.find("關閉")->x1, left + 640, 0.5f);
    EXPECT_NEAR(h.find("把地址貼在這裡")->x1 - h.find("把地址貼在這裡")->x0, 640, 0.5f);
    EXPECT_EQ(h.find("關閉")->y0 < h.find("加入清單")->y1 && h.find("關閉")->y1 > h.find("加入清單")->y0, true);
    const ImGuiWindow* w = ImGui::FindWindowByName(app::ui_text(TITLE).c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->Size.x, 640 + 2 * ImGui::GetStyle().WindowPadding.x, 0.5f);
    // The notices in their own colours, in list order, below the QR row.
    EXPECT_LT(h.find("已加入 2 個地址")->y0, h.find("打錯的 bc1q　→ 不是支援的地址")->y0);
    EXPECT_GT(h.find("已加入 2 個地址")->y0, h.find("📋 讀剪貼簿的圖")->y1);

    // Hover texts.
    ASSERT_TRUE(h.hover("📋 讀剪貼簿的圖"));
    EXPECT_TRUE(h.shows("先在圖片上按右鍵「複製」，或" + qr::snip_advice() + "截圖"));
    ASSERT_TRUE(h.hover("✂ 截圖辨識"));
    EXPECT_TRUE(h.shows("叫出截圖工具，框住螢幕上的 QR 碼，放開就自動讀"));
}

TEST_F(ImportWindow, EachButtonSetsItsOwnFlag) {
    struct Case {
        const char* button;
        bool app::ImportClicks::*flag;
    };
    for (const Case& c : std::vector<Case>{
             {"🖼 從圖片檔讀…", &app::ImportClicks::image_file},
             {"📋 讀剪貼簿的圖", &app::ImportClicks::clipboard_image},
             {"✂ 截圖辨識", &app::ImportClicks::screen_snip},
             {"加入清單", &app::ImportClicks::add},
             {"從文字檔讀入…", &app::ImportClicks::text_file},
             {"關閉", &app::ImportClicks::close},
         }) {
        ViewHarness h;
        app->import_box.import_open = true;
        app->import_box.snip_wait.reset();
        clicks = {};
        open(h);
        ASSERT_TRUE(click(h, c.button)) << c.button;
        app::ImportClicks expected;
        expected.*c.flag = true;
        EXPECT_EQ(std::tie(clicks.image_file, clicks.clipboard_image, clicks.screen_snip, clicks.add, clicks.text_file,
                           clicks.close),
                  std::tie(expected.image_file, expected.clipboard_image, expected.screen_snip, expected.add,
                           expected.text_file, expected.close))
            << c.button;
    }
}

TEST_F(ImportWindow, SnipButtonFollowsTheWait) {
    ViewHarness h;
    open(h);
    ASSERT_TRUE(click(h, "✂ 截圖辨識"));
    EXPECT_EQ(snips_started, 1);
    ASSERT_TRUE(app->import_box.snip_wait);
    EXPECT_FALSE(h.shows("✂ 截圖辨識"));
    ASSERT_TRUE(h.shows("✂ 等你截圖中…（按這裡取消）"));
    EXPECT_TRUE(h.shows("請框住螢幕上的 QR 碼，放開滑鼠就會自動讀"));
    // The longer text still stands on the row of the other QR buttons.
    EXPECT_EQ(h.find("✂ 等你截圖中…（按這裡取消）")->y0, h.find("🖼 從圖片檔讀…")->y0);
    ASSERT_TRUE(h.hover("✂ 等你截圖中…（按這裡取消）"));
    EXPECT_TRUE(h.shows("叫出截圖工具，框住螢幕上的 QR 碼，放開就自動讀"));

    ASSERT_TRUE(click(h, "✂ 等你截圖中…（按這裡取消）"));
    EXPECT_FALSE(app->import_box.snip_wait);
    EXPECT_TRUE(app->import_box.import_notices.empty());
    EXPECT_TRUE(h.shows("✂ 截圖辨識"));
}

TEST_F(ImportWindow, GroupPicker) {
    ViewHarness h;
    app->records.groups = groups_named({{"卡A", false}, {"鯨魚", true}});
    app->import_box.import_group = "已改名的群組";
    open(h);
    // A target that names no group shows as "我的錢包" from the first drawing on.
    EXPECT_EQ(app->import_box.import_group, "我的錢包");
    ASSERT_TRUE(h.shows("我的錢包"));
    ASSERT_TRUE(click(h, "我的錢包"));
    EXPECT_EQ(h.labels(ItemKind::Selectable), (std::vector<std::string>{"📁 我的錢包", "📁 卡A", "👁 鯨魚"}));
    EXPECT_TRUE(h.find("📁 我的錢包")->on);
    EXPECT_FALSE(h.find("👁 鯨魚")->on);
    ASSERT_TRUE(click(h, "👁 鯨魚"));
    EXPECT_EQ(app->import_box.import_group, "鯨魚");
    EXPECT_TRUE(h.labels(ItemKind::Selectable).empty());
    EXPECT_TRUE(h.shows("鯨魚"));

    // Clicking the current target changes nothing.
    ASSERT_TRUE(click(h, "鯨魚"));
    ASSERT_TRUE(click(h, "👁 鯨魚"));
    EXPECT_EQ(app->import_box.import_group, "鯨魚");
}

TEST_F(ImportWindow, SampleListJoinsTheBoxAtOnce) {
    for (const std::string& before : {std::string(), std::string("甲"), std::string("甲\n")}) {
        ViewHarness h;
        app->import_box.import_text = before;
        open(h);
        ASSERT_TRUE(h.hover("👁 範例：遠古／名人地址"));
        EXPECT_TRUE(h.shows("把幾個有名的公開地址放進匯入框，標成觀察群組（不算進你的資產），看看監看的樣子"));
        ASSERT_TRUE(click(h, "👁 範例：遠古／名人地址"));
        EXPECT_EQ(app->import_box.import_text, (before.empty() ? "" : "甲\n") + std::string(app::SAMPLE_WATCH_LIST));
    }
    // Added, the sample is a watch group of its own.
    ViewHarness h;
    app->import_box.import_text.clear();
    open(h);
    ASSERT_TRUE(click(h, "👁 範例：遠古／名人地址"));
    ASSERT_TRUE(click(h, "加入清單"));
    EXPECT_EQ(notices(), std::vector<std::string>{"已加入 2 個地址"});
    ASSERT_FALSE(app->records.groups.empty());
    EXPECT_EQ(app->records.groups.back().name, "遠古與名人地址");
    EXPECT_TRUE(app->records.groups.back().watch);
}

TEST_F(ImportWindow, PastedTextKeepsTheRejectedLinesUnderTheirHeader) {
    ViewHarness h;
    open(h);
    const std::string pasted = "# 群組：卡A\n"
                               "硬體錢包\t" + BTC + "\n"
                               "打錯一個字 bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdX\n"
                               "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4\n"  // already in the list
                               "隨便寫的一行\n" +
                               TRON + "，波場收款\n";
    paste(h, pasted);
    EXPECT_EQ(app->import_box.import_text, pasted);
    ASSERT_TRUE(click(h, "加入清單"));

    // Two added to the header's group, one skipped, and the rejected lines stay in the box
    // under their header, without their reasons; the notices carry the reasons and show in the
    // window.
    ASSERT_EQ(app->records.addresses.size(), 5u);
    EXPECT_EQ(app->records.addresses[3].addr, BTC);
    EXPECT_EQ(app->records.addresses[3].label, "硬體錢包");
    EXPECT_EQ(app->records.addresses[4].addr, TRON);
    EXPECT_EQ(app->records.addresses[4].label, "波場收款");
    EXPECT_EQ(app->records.addresses[4].group, "卡A");
    EXPECT_EQ(app->import_box.import_text, "# 群組：卡A\n打錯一個字 bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdX\n隨便寫的一行");
    const std::vector<std::string> shown = notices();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "已加入 2 個地址");
    EXPECT_EQ(shown[1], "1 個已經在清單裡，略過");
    EXPECT_EQ(shown[2].rfind("打錯一個字 bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdX　→ ", 0), 0u) << shown[2];
    EXPECT_EQ(shown[3].rfind("隨便寫的一行　→ ", 0), 0u) << shown[3];
    for (const std::string& s : shown) EXPECT_TRUE(h.shows(s)) << s;
    app::take_record_saves(*app, true);  // as the frames after it do
    const std::string saved = read_file("addresses.json");
    EXPECT_NE(saved.find(BTC), std::string::npos);
    EXPECT_NE(saved.find(TRON), std::string::npos);
    EXPECT_NE(read_file("groups.json").find("卡A"), std::string::npos);
}

TEST_F(ImportWindow, TextFileWithAByteOrderMark) {
    ViewHarness h;
    app->import_box.import_text = "已有的一行";
    open(h);
    pick = FIXTURES / "list_with_bom.txt";
    ASSERT_TRUE(click(h, "從文字檔讀入…"));
    EXPECT_EQ(picked_kinds, std::vector<std::string>{"txt"});
    std::ifstream in(FIXTURES / "list_with_bom.txt", std::ios::binary);
    const std::string file_text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(file_text.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_EQ(app->import_box.import_text, "已有的一行\n" + file_text.substr(3));

    // A dialog cancelled changes nothing.
    pick.reset();
    ASSERT_TRUE(click(h, "從文字檔讀入…"));
    EXPECT_EQ(app->import_box.import_text, "已有的一行\n" + file_text.substr(3));

    ASSERT_TRUE(click(h, "加入清單"));
    ASSERT_EQ(app->records.addresses.size(), 5u);
    EXPECT_EQ(app->records.addresses[3].addr, BTC);
    EXPECT_EQ(app->records.addresses[3].group, "卡A");
    EXPECT_EQ(app->records.addresses[4].addr, TRON);
    EXPECT_EQ(app->records.addresses[4].group, "鯨魚");
    EXPECT_TRUE(std::any_of(app->records.groups.begin(), app->records.groups.end(),
                            [](const store::Group& g) { return g.name == "鯨魚" && g.watch; }));
    EXPECT_EQ(app->import_box.import_text, "已有的一行");
}

// A picture read on a thread of its own: the window keeps drawing and says that it is reading
// until the result arrives, and a reading stopped by its budget ends with its notice.
TEST_F(ImportWindow, PicturesAreReadWhileTheWindowKeepsDrawing) {
    // Holds the reading until the window has been seen drawing meanwhile, then ends as the
    // reader does when the budget has run out.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    const app::PictureCodesReader held_past_budget = [released](const qr::EncodedPicture&, std::chrono::milliseconds) {
        released.wait();
        qr::PictureCodes codes;
        codes.end = qr::PictureCodes::End::TimeLimit;
        return codes;
    };
    struct Case {
        const char* what;
        app::PictureCodesReader reader;
        std::string box;
        std::vector<std::string> notices;
        std::chrono::seconds budget;  // the ordinary picture's is never reached, however busy the machine
        bool held;                    // the reading waits for the release
    };
    const std::vector<Case> cases = {
        {"an ordinary picture", readertest::read_codes, import_fixture::SEVERAL_CODES_TEXT,
         import_fixture::SEVERAL_CODES_NOTICES, std::chrono::seconds(600), false},
        {"a picture read past its budget", held_past_budget, "",
         {"圖片裡的 QR 碼太多，讀了 1 秒還沒讀完，已經停下來。請把圖裁小，一次只放幾個 QR 碼再試"},
         std::chrono::seconds(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->import_box.import_text.clear();
        host.read_picture_codes = c.reader;
        host.run_in_background = [](std::function<void()> job) {
            std::thread(std::move(job)).detach();
            return true;
        };
        host.picture_budget = c.budget;
        ViewHarness h;
        open(h);
        pick = import_fixture::SEVERAL_CODES;
        ASSERT_TRUE(click(h, "🖼 從圖片檔讀…"));
        if (c.held) {
            for (int frame = 0; frame < 3; ++frame) {
                ASSERT_TRUE(app::poll_picture_reads(*app));
                h.frame();
                EXPECT_TRUE(h.shows("正在讀圖片裡的 QR 碼…"));
            }
            release.set_value();
        }
        while (app::poll_picture_reads(*app)) {
            h.frame();
            EXPECT_TRUE(h.shows("正在讀圖片裡的 QR 碼…"));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // only spares the processor
        }
        h.frame();
        EXPECT_EQ(app->import_box.import_text, c.box);
        EXPECT_EQ(notices(), c.notices);
        for (const std::string& notice : c.notices) EXPECT_TRUE(h.shows(notice)) << notice;
    }
}

TEST_F(ImportWindow, PictureWithSeveralCodes) {
    ViewHarness h;
    open(h);
    pick = import_fixture::SEVERAL_CODES;
    ASSERT_TRUE(click(h, "🖼 從圖片檔讀…"));
    EXPECT_EQ(picked_kinds, std::vector<std::string>{"img"});
    EXPECT_EQ(app->import_box.import_text, import_fixture::SEVERAL_CODES_TEXT);
    const std::vector<std::string> shown = notices();
    EXPECT_EQ(shown, import_fixture::SEVERAL_CODES_NOTICES);
    for (const std::string& s : shown) EXPECT_TRUE(h.shows(s)) << s;
    viewtest::keep_picture("import_window_picture_read.png");

    ASSERT_TRUE(click(h, "加入清單"));
    EXPECT_EQ(notices(), std::vector<std::string>{"已加入 3 個地址"});
    EXPECT_EQ(app->records.addresses.size(), 6u);
    EXPECT_TRUE(app->import_box.import_text.empty());
}

TEST_F(ImportWindow, ClipboardPictureUnderX) {
    qrtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
    qrtest::ScopedEnv display("DISPLAY", xvfb.display().c_str());
    qrtest::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ASSERT_TRUE(qrtest::put_on_clipboard("image/png", (FIXTURES / "two_addresses.png").string()));
    host.read_clipboard_image = app::real_import_host().read_clipboard_image;

    ViewHarness h;
    open(h);
    ASSERT_TRUE(click(h, "📋 讀剪貼簿的圖"));
    EXPECT_EQ(app->import_box.import_text, "QR\t" + DOGE + "\nQR\t" + XRP + "\n");
    EXPECT_EQ(notices(), std::vector<std::string>{
                             "剪貼簿的圖裡讀到 2 個地址，已放進匯入框（前面的「QR」可以改成你的備註），核對頭尾後按「加入清單」"});
    ASSERT_TRUE(click(h, "加入清單"));
    app::take_record_saves(*app, true);  // as the frames after it do
    const std::string saved = read_file("addresses.json");
    EXPECT_NE(saved.find(DOGE), std::string::npos);
    EXPECT_NE(saved.find(XRP), std::string::npos);
    EXPECT_EQ(store::load_addresses().size(), 5u);
}

TEST_F(ImportWindow, ClosingKeepsTheBoxAndDropsTheNotices) {
    ViewHarness h;
    app->import_box.import_text = "留著";
    app->import_box.import_notices = {app::make_notice(zq_theme::SUCCESS, "已加入 1 個地址")};
    open(h);
    ASSERT_TRUE(click(h, "關閉"));
    EXPECT_FALSE(app->import_box.import_open);
    EXPECT_TRUE(app->import_box.import_notices.empty());
    EXPECT_EQ(app->import_box.import_text, "留著");
    EXPECT_FALSE(h.shows("關閉"));
}

// At the smallest window, after a paste with many lines the list could not take, the window
// stands whole on the screen, its title bar, buttons and last line in view; the result lines
// scroll in their room down to the last.
TEST_F(ImportWindow, FitsTheSmallestWindow) {
    ViewHarness h({900, 560});
    app->import_box.import_text = std::string(app::SAMPLE_WATCH_LIST);
    app->import_box.import_notices = {app::make_notice(zq_theme::SUCCESS, "已加入 2 個地址")};
    for (int i = 1; i <= 10; ++i)
        app->import_box.import_notices.push_back(app::make_notice(zq_theme::ERROR, "第 " + std::to_string(i) + " 行　→ 不是支援的地址"));
    open(h);
    ImGuiWindow* w = ImGui::FindWindowByName(app::ui_text(TITLE).c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_GE(w->Pos.y, 0);
    EXPECT_LE(w->Pos.y + w->Size.y, 560);
    EXPECT_GE(w->Pos.x, 0);
    EXPECT_LE(w->Pos.x + w->Size.x, 900);
    const ImRect title = w->TitleBarRect();
    EXPECT_GE(title.Min.y, 0);
    EXPECT_LE(title.Max.y, 560);
    for (const char* text : {"加入清單", "關閉", "已加入 2 個地址",
                             "只需要「地址」（公開的收款地址）。千萬不要貼助記詞或私鑰——這支程式用不到，也不該出現在網路上。"}) {
        ASSERT_NE(h.find(text), nullptr) << text;
        EXPECT_TRUE(h.find(text)->visible) << text;
        EXPECT_LE(h.find(text)->y1, 560) << text;
    }
    viewtest::keep_picture("import_window_900x560.png");

    ASSERT_TRUE(h.find("第 10 行　→ 不是支援的地址"));
    EXPECT_FALSE(h.find("第 10 行　→ 不是支援的地址")->visible);
    const float button = h.find("加入清單")->y0;
    h.hover(ImVec2((h.find("已加入 2 個地址")->x0 + 20), h.find("已加入 2 個地址")->y1));
    ImGui::GetIO().MouseWheel = -20;
    h.frame();
    h.frame();
    EXPECT_TRUE(h.find("第 10 行　→ 不是支援的地址")->visible);
    EXPECT_EQ(h.find("加入清單")->y0, button);
    ASSERT_TRUE(click(h, "關閉"));
    EXPECT_FALSE(app->import_box.import_open);
}

// The result lines keep their room: "加入清單" and "關閉" stay where the pointer is whether
// none, one or many lines show, a refused line of ten thousand characters included, whose
// quote and reason stay in view.
TEST_F(ImportWindow, ResultLinesKeepTheirRoom) {
    ViewHarness h;
    open(h);
    const auto place = [&] {
        return std::array<float, 4>{h.find("加入清單")->x0, h.find("加入清單")->y0, h.find("關閉")->x0, h.find("關閉")->y0};
    };
    const std::array<float, 4> before = place();
    struct Case {
        const char* name;
        std::string box;
        std::size_t notices;
    };
    const std::vector<Case> cases = {
        {"one line", TRON, 1},
        {"two lines", TRON + "\n" + XRP + "\n" + XRP, 2},
        {"three lines", DOGE + "\n" + DOGE + "\nxyz", 3},
        {"many lines", BTC + "\na\nb\nc\nd\ne\nf\ng", 8},
        {"a line of ten thousand characters", TRON.substr(1) + std::string(10000, 'x'), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->import_box.import_text = c.box;
        ASSERT_TRUE(click(h, "加入清單"));
        h.frame();
        ASSERT_EQ(app->import_box.import_notices.size(), c.notices);
        EXPECT_EQ(place(), before);
        for (const char* button : {"加入清單", "關閉"}) EXPECT_TRUE(h.find(button)->visible) << button;
        // The first line stands whole in view, its reason too.
        const app::ui::DrawnItem* first = h.find(app->import_box.import_notices[0].text);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->visible);
        EXPECT_LT(first->y1, h.find("加入清單")->y0);
        EXPECT_GT(first->y0, h.find("📋 讀剪貼簿的圖")->y1);
    }
    EXPECT_LT(app->import_box.import_notices[0].text.size(), 300u);
    EXPECT_NE(app->import_box.import_notices[0].text.find("\u3000→ "), std::string::npos);
}

// The second press of a double-click on "加入清單" finds the box as the first left it: it says
// nothing new, and the first press's result stays. A click of its own later answers as ever.
TEST_F(ImportWindow, DoubleClickOnAddSaysNothingNew) {
    struct Case {
        const char* name;
        std::string box;
        std::vector<std::string> notices;  // their starts
        std::size_t added;
    };
    const std::vector<Case> cases = {
        {"all added", TRON + "\n" + XRP + "\n" + DOGE, {"已加入 3 個地址"}, 3},
        {"one line kept", TRON + "\nxyz", {"已加入 1 個地址", "xyz\u3000→ "}, 1},
        {"nothing taken", "xyz", {"xyz\u3000→ "}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewHarness h;
        app = viewtest::fixture_app();
        app->import_box.import_open = true;
        app->import_box.import_text = c.box;
        const std::size_t listed = app->records.addresses.size();
        open(h);
        ASSERT_TRUE(h.double_click("加入清單"));
        h.frame();
        const std::vector<std::string> shown = notices();
        ASSERT_EQ(shown.size(), c.notices.size());
        for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(c.notices[i], 0), 0u) << shown[i];
        EXPECT_EQ(app->records.addresses.size(), listed + c.added);
        for (const std::string& s : shown) EXPECT_TRUE(h.shows(s)) << s;
    }
    // A click of its own on the emptied box.
    ViewHarness h;
    app = viewtest::fixture_app();
    app->import_box.import_open = true;
    app->import_box.import_text = TRON;
    open(h);
    ASSERT_TRUE(click(h, "加入清單"));
    ASSERT_TRUE(click(h, "加入清單"));
    EXPECT_EQ(notices(), std::vector<std::string>{"沒有內容"});
}

// The box has the keyboard as the window opens: what is typed before any click lands in it, at
// the end of what it holds.
TEST_F(ImportWindow, TheBoxHasTheKeyboardAsTheWindowOpens) {
    for (const std::string& before : {std::string(), std::string("甲\n")}) {
        ViewHarness h;
        app->import_box.import_text = before;
        app->import_box.import_open = true;
        open(h);
        h.type("abc");
        EXPECT_EQ(app->import_box.import_text, before + "abc");
        // Closed and opened again, it takes the keyboard again.
        ASSERT_TRUE(click(h, "關閉"));
        app->import_box.import_open = true;
        h.frame();
        h.frame();
        h.type("d");
        EXPECT_EQ(app->import_box.import_text, before + "abcd");
    }
}
