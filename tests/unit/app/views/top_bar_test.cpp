// The desktop top bar's controls and lines driven through the view harness.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <variant>
#include <vector>

#include "app/state/ui_action.h"
#include "app/views/top_bar.h"
#include "app/widgets/widgets.h"
#include "base/channel.h"
#include "support/draw_picture.h"
#include "support/view_harness.h"
#include "unit/app/state/helpers.h"

namespace ui = app::ui;
using viewtest::ViewHarness;
using viewtest::is;

TEST(TopBar, QueryClickQueuesAForcedRunThenShowsProgress) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    // Later calls to h.frame() with no argument draw the same top bar again, so any change made to
    // app between frames shows up in the next frame.
    h.frame([&] { app::top_bar(*app, actions); });
    ASSERT_TRUE(h.click("🔄 立即查詢"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(is<app::act::QueryNow>(actions[0]));

    // The shell started the run: the button shows its progress and cannot be clicked.
    qr_test::fake_run_in_flight(*app, 5, 12);
    // A frame has to be drawn after the run is faked before the button can show the progress.
    h.frame();
    EXPECT_FALSE(h.shows("🔄 立即查詢"));
    const ui::DrawnItem* b = h.find("查詢中 5/12…");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, ui::ItemKind::Button);
    EXPECT_FALSE(b->enabled);
    // click still finds the disabled button and reports true. Nothing new is queued, so the count
    // stays at 1.
    ASSERT_TRUE(h.click("查詢中 5/12…"));
    EXPECT_EQ(actions.size(), 1u);

    // The run ended.
    app->query.query_receiver.reset();
    app->query.last_query = "2024-05-01 09:30";
    h.frame();
    EXPECT_TRUE(h.find("🔄 立即查詢")->enabled);
    EXPECT_TRUE(h.shows("上次查詢 2024-05-01 09:30"));

    // Without addresses there is nothing to query.
    app->records.addresses.clear();
    app->figures.changed(app::figure_inputs::LIST);
    h.frame();
    EXPECT_FALSE(h.find("🔄 立即查詢")->enabled);
}

// The query button keeps one width before, during and after a run, so the controls after it
// stay put.
TEST(TopBar, TheQueryButtonKeepsOneWidth) {
    ViewHarness h;
    auto app = viewtest::fixture_app();  // three addresses: five tasks
    // Two more copies of the second address make five addresses.
    for (int i = 0; i < 2; ++i) app->records.addresses.push_back(app->records.addresses[1]);
    app::Actions actions;
    h.frame([&] { app::top_bar(*app, actions); });
    h.frame();
    // Returns the query button's left and right edges and the left edge of the control after it.
    // The vector is empty when either is missing, so the comparison with idle then fails.
    auto place = [&h](const char* button) {
        const ui::DrawnItem* b = h.find(button);
        const ui::DrawnItem* next = h.find("自動每");
        return b && next ? std::vector<float>{b->x0, b->x1, next->x0} : std::vector<float>{};
    };
    const std::vector<float> idle = place("🔄 立即查詢");
    viewtest::keep_picture("top_bar_query_idle.png");
    ASSERT_EQ(idle.size(), 3u);
    // Three points of a run: its start, its middle and the last task done. At 11/11 the run is
    // still in flight and the label still shows progress.
    for (auto [done, total] : {std::pair{1, 11}, std::pair{8, 11}, std::pair{11, 11}}) {
        qr_test::fake_run_in_flight(*app, done, total);
        h.frame();
        // The expected label for each point. For example, done 8 of total 11 gives "查詢中 8/11…".
        const std::string text = "查詢中 " + std::to_string(done) + "/" + std::to_string(total) + "…";
        EXPECT_EQ(place(text.c_str()), idle) << text;
        viewtest::keep_picture("top_bar_query_" + std::to_string(done) + ".png");
    }
    app->query.query_receiver.reset();
    h.frame();
    EXPECT_EQ(place("🔄 立即查詢"), idle);
}

// The clicks queue their actions in click order. The hover text is checked after both.
TEST(TopBar, ButtonsQueueTheirActions) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    h.frame([&] { app::top_bar(*app, actions); });
    ASSERT_TRUE(h.click("＋ 匯入／新增地址"));
    ASSERT_TRUE(h.click("＋ 新群組"));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_TRUE(is<app::act::OpenImport>(actions[0]));
    EXPECT_TRUE(is<app::act::NewGroup>(actions[1]));
    ASSERT_TRUE(h.hover("＋ 新群組"));
    EXPECT_TRUE(h.shows("例如：BitoPro 卡 A、卡 B、冷錢包 X；或建一個「觀察組」看鯨魚、遠古地址"));
}

// Typed intervals and thresholds are taken as typed when they are whole numbers in range; anything
// else is refused on the status line and the setting kept, and the field stays with the text as
// typed and the keyboard: what is typed next mends it and Enter takes it, or Escape closes it.
TEST(TopBar, TypedIntervalsAndThresholdAreTakenOrRefused) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    h.frame([&] { app::top_bar(*app, actions); });
    // refusal "" means the value is taken. For a refused value, mended names the text typed over
    // it, and a null mended means the field is closed with Escape instead.
    struct Case {
        const char* field;
        const char* typed;
        double expected;
        const char* refusal;           // empty: taken
        const char* mended = nullptr;  // typed over a refused text; none: Escape
    };
    // A value can be refused for range or for not being whole. For example, "12.6" is within
    // 0～100000 but gets the whole-number refusal, and "4" is refused and then mended to "45".
    const Case cases[] = {
        {"##minutes", "2", 30, "超出範圍，可填 5～1440"},         {"##minutes", "5000", 30, "超出範圍，可填 5～1440"},
        {"##minutes", "4", 30, "超出範圍，可填 5～1440", "45"},   {"##minutes", "45", 45, ""},
        {"##dust", "250000", 30, "超出範圍，可填 0～100000"},      {"##dust", "-3", 30, "超出範圍，可填 0～100000"},
        {"##dust", "12.6", 30, "只能填整數，可填 0～100000"},      {"##dust", "12.5", 30, "只能填整數，可填 0～100000", "125"},
        {"##dust", "120", 120, ""},                               {"##watch_minutes", "1", 60, "超出範圍，可填 5～1440"},
        {"##watch_minutes", "9O", 60, "只能填整數，可填 5～1440", "90"}, {"##watch_minutes", "90", 90, ""},
    };
    // Maps a field id to the setting it edits; any id other than the first two reads
    // watch_minutes.
    const auto setting = [&app](const std::string& f) -> double {
        return f == "##minutes" ? app->records.settings.minutes
               : f == "##dust"  ? app->records.settings.dust_twd
                                : app->records.settings.watch_minutes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        actions.clear();
        app->view.status.reset();
        // Kept so that the Escape branch can check the setting came back unchanged.
        const double before = setting(c.field);
        ASSERT_TRUE(h.type_into(c.field, c.typed));
        EXPECT_EQ(setting(c.field), c.expected);
        EXPECT_EQ(app->view.status ? app->view.status->text : "", c.refusal);
        EXPECT_EQ(actions.empty(), *c.refusal != 0);
        for (const app::UiAction& a : actions) EXPECT_TRUE(is<app::act::SaveSettings>(a));
        if (*c.refusal) {
            // The keyboard comes back in the frame after.
            h.frame();
            // While the refused text stays open, the widget is drawn under the id field+"#typed"
            // instead of the plain id.
            EXPECT_FALSE(h.shows(c.field)) << "the field stays open";
            ASSERT_TRUE(h.shows(std::string(c.field) + "#typed"));
            ASSERT_NE(ImGui::GetActiveID(), 0u) << "and keeps the keyboard";
            if (!c.mended) {
                h.press(ImGuiKey_Escape);
                EXPECT_EQ(setting(c.field), before);
            } else {
                // One Backspace per typed character clears the refused text. For example, "9O"
                // takes two presses before "90" is typed and Enter takes it.
                for (std::size_t i = 0; i < std::string_view(c.typed).size(); ++i) h.press(ImGuiKey_Backspace);
                h.type(c.mended);
                h.press(ImGuiKey_Enter);
                EXPECT_EQ(setting(c.field), std::stod(c.mended));
                ASSERT_EQ(actions.size(), 1u);
                EXPECT_TRUE(is<app::act::SaveSettings>(actions[0]));
                EXPECT_FALSE(app->view.status) << "the reason goes with the mended value";
                // Puts back the values the later cases count on as unchanged. After "4" is mended
                // to "45", minutes returns to 30, so the next case, a plain "45", can be checked
                // as taken.
                app->records.settings.minutes = 30;
                app->records.settings.dust_twd = 30;
                app->records.settings.watch_minutes = 60;
            }
        }
        // Whether taken, escaped or mended, each case ends with the field drawn under its plain id
        // again.
        EXPECT_TRUE(h.shows(c.field));
    }
}

// Each box flips its bool setting, shows the flipped state, and queues one SaveSettings.
TEST(TopBar, CheckboxesEditTheSettingsAndSaveThem) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    h.frame([&] { app::top_bar(*app, actions); });
    struct Case {
        const char* box;
        // A pointer to member, so that one loop can read and check all four settings.
        bool store::Settings::*field;
    };
    const Case cases[] = {
        {"顯示 0 餘額", &store::Settings::show_zero},
        {"右下角通知", &store::Settings::notify},
        {"檢查可疑交易", &store::Settings::scan},
        {"按 X 縮到系統列", &store::Settings::tray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        actions.clear();
        const bool before = app->records.settings.*c.field;
        ASSERT_TRUE(h.click(c.box));
        EXPECT_EQ(app->records.settings.*c.field, !before);
        EXPECT_EQ(h.find(c.box)->on, !before);
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_TRUE(is<app::act::SaveSettings>(actions[0]));
    }
}

// The box asks for the switch, as the phone's does; the action restarts the interval. The other
// boxes leave the clock alone.
TEST(TopBar, AutoQueryBoxAsksForTheSwitch) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    h.frame([&] { app::top_bar(*app, actions); });
    for (bool on : {false, true}) {
        // The setting starts opposite to the state the click should ask for, so a click on the box
        // asks for on.
        app->records.settings.auto_query = !on;
        actions.clear();
        ASSERT_TRUE(h.click("自動每"));
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(std::get<app::act::SetAutoQuery>(actions[0]).on, on);
        // Only the queued SetAutoQuery action may change the setting; the view itself leaves it as
        // it was.
        EXPECT_EQ(app->records.settings.auto_query, !on) << "the action changes it, not the view";
    }
    // The clock is zeroed first, so any write by another box's click would show as a nonzero time
    // point.
    app->query.auto_query_clock = {};
    ASSERT_TRUE(h.click("顯示 0 餘額"));
    EXPECT_EQ(app->query.auto_query_clock, app::Clock::time_point{});
}

TEST(TopBar, HoverTexts) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    h.frame([&] { app::top_bar(*app, actions); });
    const std::pair<const char*, const char*> cases[] = {
        {"粉塵門檻 NT$", "收到的錢換算台幣比這個少，就當成可疑粉塵（地址投毒）跳紅色警示"},
        {"右下角通知", "餘額有變動時在右下角跳通知、叮一聲；關掉的話變動照樣記在右邊的紀錄裡"},
        {"檢查可疑交易", "每次查詢時順便讀最近的交易，找仿冒地址、零元轉帳、假代幣（會多花一點時間）"},
        {"按 X 縮到系統列",
         "按右上角 X 不結束，收到右下角系統列繼續自動查詢。\n點系統列圖示打開；右鍵圖示選「結束」才真的關掉"},
        {"👁 觀察組每", "觀察組（別人的地址）自動查詢的間隔；按「立即查詢」時一律一起查"},
    };
    // Each hover must bring up its own text; a missing hover target stops that case.
    for (const auto& [item, hover] : cases) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(h.hover(item));
        EXPECT_TRUE(h.shows(hover));
    }
}

TEST(TopBar, WatchIntervalOnlyWithAWatchGroup) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    h.frame([&] { app::top_bar(*app, actions); });
    for (const char* t : {"👁 觀察組每", "##watch_minutes", "分鐘", "我的總資產（不含觀察組）"}) EXPECT_TRUE(h.shows(t)) << t;
    // Clearing watch on groups[1] is enough in the fixture to hide every watch control, and the
    // total's label then falls back to "總值".
    app->records.groups[1].watch = false;
    app->figures.changed(app::figure_inputs::LIST);
    h.frame();
    for (const char* t : {"👁 觀察組每", "##watch_minutes", "分鐘", "我的總資產（不含觀察組）"}) EXPECT_FALSE(h.shows(t)) << t;
    EXPECT_TRUE(h.shows("總值"));
}

TEST(TopBar, StatusLineAndAlarmCardsInOrder) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app::Actions actions;
    h.frame([&] { app::top_bar(*app, actions); });
    EXPECT_FALSE(h.shows("查詢完成"));
    EXPECT_FALSE(h.shows("🚨 冷錢包有錢轉出！"));
    EXPECT_FALSE(h.shows("⚠ 偵測到可疑交易（可能是地址投毒）"));

    // The status line and both alarm cards are turned on together so their vertical order can be
    // compared in one frame.
    app->view.status = app::make_notice(zq_theme::SUCCESS, "查詢完成");
    app->records.settings.cold_alert = true;
    app->records.settings.dust_alert = true;
    h.frame();
    const ui::DrawnItem* status = h.find("查詢完成");
    const ui::DrawnItem* cold = h.find("🚨 冷錢包有錢轉出！");
    const ui::DrawnItem* suspicious = h.find("⚠ 偵測到可疑交易（可能是地址投毒）");
    ASSERT_TRUE(status && cold && suspicious);
    // Comparing one item's bottom with the next one's top requires each to lie wholly below the
    // one before, with no overlap.
    EXPECT_LT(status->y1, cold->y0);
    EXPECT_LT(cold->y1, suspicious->y0);
    // The desktop shows the suspicious card in full size: its button in the header row.
    const ui::DrawnItem* dismiss = h.find("知道了");
    ASSERT_NE(dismiss, nullptr);
    // A dismiss button whose top lies above the suspicious card's bottom stands inside the card,
    // in its header row.
    EXPECT_LT(dismiss->y0, suspicious->y1);
}

// At the smallest window the controls wrap onto further lines and nothing leaves the bar.
TEST(TopBar, FitsTheSmallestWindow) {
    // Two window widths: at 900 the controls must wrap onto further lines, and at 1240 they must
    // fit on one line.
    for (float width : {900.0f, 1240.0f}) {
        SCOPED_TRACE(width);
        ViewHarness h(viewtest::Screen{width, 560});
        auto app = viewtest::fixture_app();
        // The alarms, the market error, the last query time, an error status and the events are
        // all set at once, so the bar is as full as it gets.
        app->records.settings.cold_alert = app->records.settings.dust_alert = true;
        app->market.bitopro_error = "連不上伺服器";
        app->query.last_query = "2024-05-01 09:30";
        app->view.status = app::make_notice(zq_theme::ERROR, "存檔失敗：settings.json");
        store::ChangeEvent out;
        out.time = "2024-05-03 11:30";
        out.label = "冷錢包・以太坊";
        out.addr = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
        out.chain = "eth";
        out.sym = "ETH";
        out.dec = 18;
        out.delta = -1;
        out.kind = "out";
        store::ChangeEvent poison = out;
        poison.kind = "poison";
        poison.note = "對方地址 0x5aaeb6…1beaed 跟「冷錢包・以太坊」頭尾一樣但不是同一個（仿冒地址）：" + out.addr +
                      "（較早的交易）　對方：0x5aaeb6e5d4c3b2a1f0e9d8c7b6a5f4e3d21beaed";
        // Two pairs of an outgoing event and a poison event give each card several event lines.
        app->records.events = {out, poison, out, poison};
        app::Actions actions;
        h.frame([&] { app::top_bar(*app, actions); });
        // Frames are drawn until the layout stops changing, so positions are checked after the
        // layout has settled.
        h.settle();
        // Items must end inside the window's right padding; a tolerance of half a point is allowed
        // below for rounding.
        const float right = width - ImGui::GetStyle().WindowPadding.x;
        // The cards' events and advice may scroll inside them; everything else shows.
        auto card_line = [](const std::string& label) {
            for (const char* start : {"2024-05-03", "　　", "如果不是你自己轉的", "有人轉了一點點錢"})
                if (label.starts_with(start)) return true;
            return false;
        };
        for (const ui::DrawnItem& item : h.items()) {
            EXPECT_LE(item.x1, right + 0.5f) << item.label;
            if (!card_line(item.label)) EXPECT_TRUE(item.visible) << item.label;
        }
        const ui::DrawnItem* first = h.find("＋ 匯入／新增地址");
        const ui::DrawnItem* last = h.find("##watch_minutes");
        ASSERT_TRUE(first && last);
        // The first button and the watch field are the ends of the control row; if the field's top
        // lies below the button's bottom, the row has wrapped.
        if (width < 1000) {
            EXPECT_GT(last->y0, first->y1) << "the controls wrap";
        } else {
            EXPECT_LT(last->y0, first->y1) << "the controls fit on one line";
        }
        // Labels stand centred on the controls beside them.
        const ui::DrawnItem* box = h.find("自動每");
        const ui::DrawnItem* after = h.find("分鐘查一次");
        // The vertical centres of a box and the label after it may differ by at most one point.
        EXPECT_NEAR((box->y0 + box->y1) / 2, (after->y0 + after->y1) / 2, 1.0f);
    }
}
