// The phone settings page: its texts in a 360-point column, the switches saved once per
// toggle, the value rows opening the phone editor on their own field, and the exports.
#include <gtest/gtest.h>

#include "app/draw/fonts.h"
#include "app/state/phone_prompt.h"
#include "app/mobile/settings_page.h"
#include "support/draw_picture.h"
#include "support/view_harness.h"
#include "zq_theme/menus.h"

using app::ui::ItemKind;
using viewtest::ViewHarness;
using Field = app::PhonePrompt::Field;

namespace {

// The 360-point width of this screen is the column that ShowsItsTextsWithinTheColumn measures
// every drawn item against.
const viewtest::Screen PHONE{360, 740, true};
// Tall enough for the whole page.
const viewtest::Screen TALL_PHONE{360, 1500, true};

// Each test draws the settings page through a harness, with its own fixture app. open() draws one
// frame. click() also copies the actions each frame queues into `queued`, so a test can count what
// one click asked for.
class SettingsPage : public ::testing::Test {
protected:
    // As the window does at start: the theme picker's texts join the glyph atlas.
    void SetUp() override {
        // Every text the theme notes is passed to need_glyphs; TearDown clears the noter so it
        // does not outlive this fixture.
        zq_theme::set_text_noter([](std::string_view text) { app::need_glyphs(text); });
    }
    void TearDown() override { zq_theme::set_text_noter(nullptr); }

    void open(ViewHarness& h) {
        h.frame([this] {
            // Clearing first leaves `actions` holding only what this frame's page queued.
            actions.clear();
            mobile::settings_page(*app, actions);
        });
    }
    // The actions the last click queued: the frame of the release, which the harness draws
    // before one more.
    bool click(ViewHarness& h, std::string_view text, int nth = 0) {
        // The frame at the next line installs a drawing that gathers each frame's actions into
        // `queued`; clearing again afterwards drops that frame's own actions, so `queued` ends up
        // with only what the click's frames add.
        queued.clear();
        h.frame([this] {
            mobile::settings_page(*app, actions);
            queued.insert(queued.end(), actions.begin(), actions.end());
            actions.clear();
        });
        queued.clear();
        return h.click(text, nth);
    }

    // Each test gets a fresh fixture app, so settings changed by one test never reach another.
    std::unique_ptr<app::App> app = viewtest::fixture_app();
    app::Actions actions, queued;
};

}  // namespace

TEST(SettingsPageTexts, Values) {
    struct Case {
        double dust;
        const char* text;
    };
    // Half a dollar rounds up and anything below it rounds down: 12.5 shows "NT$ 13" and 12.49
    // shows "NT$ 12". 0.5 gives "NT$ 1", and 99999.5 reaches "NT$ 100000", the same text as the
    // upper end itself.
    for (const Case& c : std::vector<Case>{{30, "NT$ 30"}, {12.5, "NT$ 13"}, {12.49, "NT$ 12"}, {0, "NT$ 0"},
                                           {0.5, "NT$ 1"}, {99999.5, "NT$ 100000"}, {100000, "NT$ 100000"}})
        EXPECT_EQ(mobile::dust_text(c.dust), c.text) << c.dust;
    EXPECT_EQ(mobile::minutes_text(30), "30 分鐘");
    EXPECT_EQ(mobile::minutes_text(1440), "1440 分鐘");
    EXPECT_EQ(mobile::address_count_text(0), "目前 0 個地址。電腦版「青嵐-數位資產地址巡檢器」可以匯入：");
}

TEST_F(SettingsPage, ShowsItsTextsWithinTheColumn) {
    ViewHarness h(PHONE);
    open(h);
    for (const char* text : {
             "自動查詢", "自動查詢餘額", "每", "30 分鐘", "查一次", "👁 觀察組每", "60 分鐘",
             "觀察組＝別人的地址（鯨魚、遠古地址），不用查那麼勤；按「查詢」時一律一起查。",
             "粉塵警示", "收到少於", "NT$ 30", "跳紅色警示",
             "小額轉入常是「地址投毒」：轉帳時地址一律從自己的錢包收款頁複製，別從交易紀錄複製。",
             "檢查可疑交易（仿冒地址、零元轉帳、假代幣）",
             "每次查詢時順便讀最近的交易，會多花一點時間與流量。",
             "地址卡片上按「🧊 設為冷錢包」：那個地址只要有錢轉出就最高等級警報。",
             "通知", "餘額有變動時跳系統通知", "關掉的話，變動照樣記在「紀錄」頁。",
             "顯示", "顯示 0 餘額的幣",
             "每月結算", "📊 分享每月結算 CSV",
             "每個月月底各地址各幣的數量、台幣價值，以及當月轉入／轉出（Excel、Google 試算表可開）。",
             "地址清單給電腦版", "目前 3 個地址。電腦版「青嵐-數位資產地址巡檢器」可以匯入：",
             "📤 分享地址清單檔",
             "用 LINE、Email 或雲端硬碟傳到電腦，電腦版按「從文字檔讀入」或把檔案拖進視窗。",
             "🔳 顯示 QR 碼",
             "電腦版匯入視窗按「✂ 截圖辨識」框住手機畫面上的 QR 碼（或拍照後「從圖片檔讀」），備註一起帶過去。",
             "🔒 這支 App 只拿「地址」去查公開的區塊鏈資料，用不到也不會要你的私鑰／助記詞。台幣價值依 BitoPro 公開報價。",
         })
        EXPECT_TRUE(h.shows(text)) << text;
    // Nothing queries while the program is closed: no note may promise it.
    for (const app::ui::DrawnItem& item : h.items()) EXPECT_EQ(item.label.find("關著"), std::string::npos) << item.label;

    // The column's right edge is the screen width less the window's side padding; the half point
    // allows for float layout.
    const float right = 360 - ImGui::GetStyle().WindowPadding.x;
    for (const app::ui::DrawnItem& item : h.items()) EXPECT_LE(item.x1, right + 0.5f) << item.label;
    // The three share buttons stretch to the right edge, stand at least 42 points tall and start
    // out enabled.
    for (const char* wide : {"📊 分享每月結算 CSV", "📤 分享地址清單檔", "🔳 顯示 QR 碼"}) {
        EXPECT_NEAR(h.find(wide)->x1, right, 0.5f) << wide;
        EXPECT_GE(h.find(wide)->y1 - h.find(wide)->y0, 42) << wide;
        EXPECT_TRUE(h.find(wide)->enabled) << wide;
    }
    // The checkboxes show the settings.
    EXPECT_TRUE(h.find("自動查詢餘額")->on);
    EXPECT_TRUE(h.find("檢查可疑交易（仿冒地址、零元轉帳、假代幣）")->on);
    EXPECT_FALSE(h.find("顯示 0 餘額的幣")->on);
}

TEST_F(SettingsPage, EachSwitchIsSavedOncePerToggle) {
    struct Case {
        const char* text;
        bool store::Settings::*field;
    };
    for (const Case& c : std::vector<Case>{
             {"檢查可疑交易（仿冒地址、零元轉帳、假代幣）", &store::Settings::scan},
             {"餘額有變動時跳系統通知", &store::Settings::notify},
             {"顯示 0 餘額的幣", &store::Settings::show_zero},
         }) {
        // A new harness per case keeps one switch's clicks from reaching the next case's frames.
        ViewHarness h(PHONE);
        const store::Settings before = app->records.settings;
        for (int toggle = 1; toggle <= 2; ++toggle) {
            ASSERT_TRUE(click(h, c.text)) << c.text;
            store::Settings expected = before;
            // The first click flips the field and the second flips it back. Both clicks must each
            // queue exactly one SaveSettings, and no other field may move.
            expected.*c.field = toggle == 1 ? !(before.*c.field) : before.*c.field;
            EXPECT_EQ(app->records.settings, expected) << c.text << " toggle " << toggle;
            ASSERT_EQ(queued.size(), 1u) << c.text;
            EXPECT_TRUE(viewtest::is<app::act::SaveSettings>(queued[0])) << c.text;
        }
    }
}

// The switch asks for the change, as the desktop's box does; the action restarts the interval.
TEST_F(SettingsPage, AutoQuerySwitchAsksForTheChange) {
    ViewHarness h(PHONE);
    for (bool on : {false, true}) {
        // Starting from the opposite value means the click should ask for `on`. The setting itself
        // stays put, since only the queued SetAutoQuery changes it.
        app->records.settings.auto_query = !on;
        ASSERT_TRUE(click(h, "自動查詢餘額"));
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(std::get<app::act::SetAutoQuery>(queued[0]).on, on);
        EXPECT_EQ(app->records.settings.auto_query, !on) << "the action changes it, not the page";
    }
}

TEST_F(SettingsPage, ValueRowsOpenTheirEditor) {
    struct Case {
        const char* button;
        int nth;
        Field field;
        const char* text;
    };
    // Both intervals at 60: each button still opens its own field.
    app->records.settings.minutes = 60;
    app->records.settings.watch_minutes = 60;
    app->records.settings.dust_twd = 12.5;
    for (const Case& c : std::vector<Case>{
             {"60 分鐘", 0, Field::QueryMinutes, "60"},
             {"60 分鐘", 1, Field::WatchMinutes, "60"},
             {"NT$ 13", 0, Field::DustTwd, "13"},
         }) {
        ViewHarness h(PHONE);
        // Resetting the prompt keeps an editor left open by the previous case from passing the
        // checks below.
        app->view.phone_prompt.reset();
        const store::Settings before = app->records.settings;
        ASSERT_TRUE(click(h, c.button, c.nth)) << c.button;
        ASSERT_TRUE(app->view.phone_prompt) << c.button;
        EXPECT_EQ(app->view.phone_prompt->field, c.field) << c.button;
        EXPECT_EQ(app->view.phone_prompt->text, c.text) << c.button << ": the whole number the button shows";
        // Opening changes and saves nothing: the editor commits.
        EXPECT_EQ(app->records.settings, before);
        EXPECT_TRUE(queued.empty()) << c.button;
    }
    // The editors' ranges are the desktop's.
    for (Field f : {Field::QueryMinutes, Field::WatchMinutes}) {
        EXPECT_EQ(app::prompt_range(f).min, 5);
        EXPECT_EQ(app::prompt_range(f).max, 1440);
    }
    EXPECT_EQ(app::prompt_range(Field::DustTwd).min, 0);
    EXPECT_EQ(app::prompt_range(Field::DustTwd).max, 100000);
}

TEST_F(SettingsPage, ExportsAndSharing) {
    struct Case {
        const char* button;
        std::size_t tag;
    };
    // Each expected tag is the variant index of one action type, so comparing indexes checks which
    // action was queued without looking at its values.
    for (const Case& c : std::vector<Case>{
             {"📊 分享每月結算 CSV", app::UiAction(app::act::MonthlyCsv{}).index()},
             {"📤 分享地址清單檔", app::UiAction(app::act::ExportAddressList{}).index()},
             {"🔳 顯示 QR 碼", app::UiAction(app::act::ShareToPhone{}).index()},
         }) {
        ViewHarness h(TALL_PHONE);
        ASSERT_TRUE(click(h, c.button)) << c.button;
        ASSERT_EQ(queued.size(), 1u) << c.button;
        EXPECT_EQ(queued[0].index(), c.tag) << c.button;
    }

    // With no addresses only the settlement stays available.
    app->records.addresses.clear();
    // Marking the list input as changed makes the page recount its addresses rather than keep
    // showing the old count of 3.
    app->figures.changed(app::figure_inputs::LIST);
    ViewHarness h(TALL_PHONE);
    open(h);
    EXPECT_TRUE(h.shows("目前 0 個地址。電腦版「青嵐-數位資產地址巡檢器」可以匯入："));
    EXPECT_TRUE(h.find("📊 分享每月結算 CSV")->enabled);
    for (const char* text : {"📤 分享地址清單檔", "🔳 顯示 QR 碼"}) {
        EXPECT_FALSE(h.find(text)->enabled) << text;
        // The disabled button is still found and clicked, but it queues nothing.
        ASSERT_TRUE(click(h, text)) << text;
        EXPECT_TRUE(queued.empty()) << text;
    }
}

// The whole page at once, for a person (and the screenshot script) to look at.
TEST_F(SettingsPage, WholePage) {
    ViewHarness h(TALL_PHONE);
    open(h);
    // The page's last text must fall within the 1500-point screen, so the kept picture shows the
    // whole page.
    ASSERT_TRUE(h.shows("ambervane.example"));
    EXPECT_LE(h.find("ambervane.example")->y1, 1500);
    viewtest::keep_picture("phone_settings_whole.png");
}
