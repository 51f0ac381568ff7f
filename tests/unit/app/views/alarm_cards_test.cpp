// The alarm cards: which events they list, and their buttons through the view harness up to
// the shell switching the alarm off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "app/state/frame_logic.h"
#include "app/state/ui_action.h"
#include "app/state/user_actions.h"
#include "app/views/alarm_cards.h"
#include "app/views/top_bar.h"
#include "app/widgets/widgets.h"
#include "engine/texts.h"
#include "store/events.h"
#include "store/settings.h"
#include "support/view_harness.h"
#include "unit/app/state/helpers.h"

namespace ui = app::ui;
using viewtest::ViewHarness;
using viewtest::is;

namespace {

// The advice the cold card draws last, after its event lines; the tests compare the card's whole
// list of texts, so this must match what the card draws character for character.
const std::string ADVICE_COLD =
    "如果不是你自己轉的：私鑰或助記詞可能外洩了。立刻把剩下的錢轉到「新產生、從沒外流過助記詞」的錢包，並檢查錢包裝置。";
// The suspicious card's advice: three lines joined by "\n" but drawn as a single text item, the
// last text in both the desktop and the phone form.
const std::string ADVICE_SUSPICIOUS =
    "有人轉了一點點錢（或零元、假代幣）給你，對方的地址故意做得跟你常用的地址很像。\n"
    "🔴 轉帳時地址一律從自己的錢包／交易所「收款」頁複製，千萬別從交易紀錄複製；貼上後頭尾都要核對。\n"
    "🔴 那筆小錢別動它（BTC 盡量不要跟其他幣一起轉出），不理它就沒事。";

// Builds an event on one fixed label and BTC address with 8 decimals: an "out" event moves
// -150000000 (1.5 BTC), every other kind +1000; dust and note are optional.
store::ChangeEvent event(std::string time, std::string kind, bool dust = false, std::string note = "") {
    store::ChangeEvent e;
    e.time = std::move(time);
    e.label = "冷錢包";
    e.addr = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
    e.chain = "btc";
    e.sym = "BTC";
    e.dec = 8;
    // kind is read here before it is moved into e.kind below; with the two steps swapped the
    // comparison would read a moved-from string.
    e.delta = kind == "out" ? -150000000 : 1000;
    e.dust = dust;
    e.kind = std::move(kind);
    e.note = std::move(note);
    return e;
}

// Reduces the selected events to their time strings, so a test can check both which events were
// picked and their order.
std::vector<std::string> times(const std::vector<const store::ChangeEvent*>& events) {
    std::vector<std::string> out;
    for (const auto* e : events) out.push_back(e->time);
    return out;
}

// The shell's saves go to a private data folder.
class AlarmCardsWithShell : public qr_test::DataDirTest {
protected:
    // Applies each queued action with a default host and then empties the list, so a later apply
    // does not run them twice; taking the record saves afterwards writes the changed settings to
    // the data folder, where load_settings can read them back.
    void apply(app::App& app, app::Actions& actions) {
        for (app::UiAction& a : actions) app::apply_action(app, std::move(a), app::ActionHost{});
        actions.clear();
        app::take_record_saves(app, true);  // as the frames after it do
    }
};

}  // namespace

// The events stand oldest first, 01 to 10; alarm_events returns the matching ones newest first, at
// most limit of them.
TEST(AlarmCards, SelectTheNewestMatchingEvents) {
    auto app = viewtest::fixture_app();
    app->records.events = {
        event("01", "out"), event("02", "out"),          event("03", "", true), event("04", "out"),
        event("05", "whale"), event("06", "poison"),     event("07", "out"),    event("08", ""),
        event("09", "out"), event("10", "poison", false, "仿冒地址"),
    };
    // Each edit of the event list is followed by changed(EVENTS) before alarm_events is asked
    // again.
    app->figures.changed(app::figure_inputs::EVENTS);
    auto newest = [&](app::AlarmKind kind, std::size_t limit) {
        return times(app->figures.alarm_events(*app, kind, limit));
    };
    // Only the kind "out" counts: of 01, 02, 04, 07 and 09, the three newest are 09, 07 and 04.
    EXPECT_EQ(newest(app::AlarmKind::ColdOutflow, 3), (std::vector<std::string>{"09", "07", "04"}));
    // Dust with an empty kind counts as suspicious; a whale or an ordinary change does not.
    EXPECT_EQ(newest(app::AlarmKind::Suspicious, 3), (std::vector<std::string>{"10", "06", "03"}));
    // A limit of 2 drops the oldest of the three, 03.
    EXPECT_EQ(newest(app::AlarmKind::Suspicious, 2), (std::vector<std::string>{"10", "06"}));
    app->records.events.clear();
    app->figures.changed(app::figure_inputs::EVENTS);
    // With no events, nothing is selected.
    EXPECT_TRUE(newest(app::AlarmKind::ColdOutflow, 3).empty());
}

TEST(AlarmCards, EventLineIsTimeAndChangeLine) {
    store::ChangeEvent e = event("2024-05-03 07:05", "", true);
    // With 8 decimals, 546 is shown as +0.00000546; twd 12.56 is rounded to NT$13; the fields are
    // separated by full-width spaces.
    e.delta = 546;
    e.twd = 12.56;
    EXPECT_EQ(app::alarm_event_line(e), "2024-05-03 07:05　冷錢包　比特幣 BTC +0.00000546（NT$13）");
}

// Both card looks use fixed colours, so the expected values are literal RGBA values rather than
// theme slots.
TEST(AlarmCards, FixedColours) {
    ui::FrameLook cold = app::cold_card_look();
    EXPECT_EQ(cold.fill.u32(), ui::Paint(zq_theme::Rgba{122, 0, 16, 255}).u32());
    EXPECT_EQ(cold.stroke.u32(), ui::Paint(zq_theme::Rgba{255, 64, 64, 255}).u32());
    EXPECT_EQ(cold.stroke_width, 3.0f);
    ui::FrameLook suspicious = app::suspicious_card_look();
    EXPECT_EQ(suspicious.fill.u32(), ui::Paint(zq_theme::Rgba{176, 42, 34, 255}).u32());
    EXPECT_EQ(suspicious.stroke_width, 0.0f);
    for (const ui::FrameLook& l : {cold, suspicious}) {
        EXPECT_EQ(l.margin.left, 12.0f);
        EXPECT_EQ(l.margin.top, 12.0f);
        EXPECT_EQ(l.radius, 6.0f);
    }
}

// Five outflows dated 05-01 to 05-05: the card lists events[4], [3] and [2], newest first, between
// its header and its advice, with one button.
TEST(AlarmCards, ColdCardListsTheThreeNewestOutflows) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    std::vector<store::ChangeEvent>& events = app->records.events;
    events.clear();
    for (int i = 1; i <= 5; ++i) events.push_back(event("2024-05-0" + std::to_string(i) + " 09:30", "out"));
    app->figures.changed(app::figure_inputs::EVENTS);
    app::Actions actions;
    h.frame([&] { app::cold_outflow_card(*app, actions); });
    EXPECT_EQ(h.labels(ui::ItemKind::Text),
              (std::vector<std::string>{"🚨 冷錢包有錢轉出！", app::alarm_event_line(events[4]),
                                        app::alarm_event_line(events[3]), app::alarm_event_line(events[2]),
                                        ADVICE_COLD}));
    EXPECT_EQ(h.labels(ui::ItemKind::Button), (std::vector<std::string>{"知道了（停止警報）"}));

    // After the list was trimmed: header and advice only.
    events = {event("2024-05-01 09:30", "poison")};
    // The only event left is a poison event, so no outflow line remains.
    app->figures.changed(app::figure_inputs::EVENTS);
    h.frame();
    EXPECT_EQ(h.labels(ui::ItemKind::Text), (std::vector<std::string>{"🚨 冷錢包有錢轉出！", ADVICE_COLD}));
}

TEST_F(AlarmCardsWithShell, AcknowledgingTheColdCardSwitchesTheAlarmOff) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    app->records.settings.cold_alert = true;
    app->records.events = {event("2024-05-01 09:30", "out")};
    app::Actions actions;
    h.frame([&] { app::top_bar(*app, actions); });
    ASSERT_TRUE(h.shows("🚨 冷錢包有錢轉出！"));
    // The click only queues AckColdAlarm; cold_alert stays set until apply runs the action.
    ASSERT_TRUE(h.click("知道了（停止警報）"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(is<app::act::AckColdAlarm>(actions[0]));

    apply(*app, actions);
    EXPECT_FALSE(app->records.settings.cold_alert);
    // The alarm is also off in the saved settings, read back from the test's private data folder.
    EXPECT_FALSE(store::load_settings().cold_alert);
    h.frame();
    EXPECT_FALSE(h.shows("🚨 冷錢包有錢轉出！"));
}

// The cold card follows the events as the program changes them: a run's new outflow, the
// alarm acknowledged and raised again by the next run's, the delete of the address whose
// outflows it lists (their events stay in the log), a run whose end trims the oldest.
TEST_F(AlarmCardsWithShell, ColdCardFollowsTheEvents) {
    ViewHarness h;
    auto app = viewtest::fixture_app();
    // Changes of an address of the list.
    auto change = [](std::string time, std::string kind) {
        // The same event moved onto viewtest::BTC, an address in the fixture's list, so the delete
        // below can find it by address.
        store::ChangeEvent e = event(std::move(time), std::move(kind));
        e.addr = viewtest::BTC;
        return e;
    };
    app->records.settings.cold_alert = true;
    app->records.events = {change("2024-05-01 09:30", "out")};
    app->figures.changed(app::figure_inputs::EVENTS);
    app::Actions actions;
    // Draws the top bar and keeps only the event lines (texts starting with "2024-"), each cut at
    // its first full-width space to leave the time.
    auto lines = [&] {
        h.frame([&] { app::top_bar(*app, actions); });
        std::vector<std::string> shown;
        for (const std::string& label : h.labels(ui::ItemKind::Text))
            if (label.starts_with("2024-")) shown.push_back(label.substr(0, label.find("　")));
        return shown;
    };
    auto run = [&](std::vector<store::ChangeEvent> found) {
        // Imitates a query run: a ScanDone carrying the found events, then CycleFinished, both
        // sent before the frame logic reads the channel; frames are run until the frame logic
        // clears the receiver, and then the record saves are taken.
        auto [tx, rx] = base::make_channel<app::WorkerMsg>();
        ASSERT_TRUE(tx.send(app::ScanDone{std::move(found), {}}));
        ASSERT_TRUE(tx.send(app::CycleFinished{}));
        app->query.query_receiver.emplace(std::move(rx));
        app->query.new_events = 0;
        while (app->query.query_receiver) app::run_frame_logic(*app, qr_test::quiet_host());
        app::take_record_saves(*app, true);
    };
    EXPECT_EQ(lines(), (std::vector<std::string>{"2024-05-01 09:30"}));

    // Of the two new events only the outflow is listed, ahead of the older one.
    run({change("2024-05-02 09:30", "out"), change("2024-05-02 09:31", "")});
    EXPECT_EQ(lines(), (std::vector<std::string>{"2024-05-02 09:30", "2024-05-01 09:30"}));

    ASSERT_TRUE(h.click("知道了（停止警報）"));
    apply(*app, actions);
    // Once the alarm is acknowledged, the card and its lines are gone.
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(h.shows("🚨 冷錢包有錢轉出！"));
    // The new run's outflows set cold_alert again; the whale is not listed, and with at most three
    // lines the 05-01 outflow falls off while 05-02 stays.
    run({change("2024-05-03 09:30", "out"), change("2024-05-03 09:31", "whale"), change("2024-05-03 09:32", "out")});
    ASSERT_TRUE(app->records.settings.cold_alert) << "raised again";
    const std::vector<std::string> three = {"2024-05-03 09:32", "2024-05-03 09:30", "2024-05-02 09:30"};
    EXPECT_EQ(lines(), three);

    const auto& list = app->records.addresses;
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.addr == viewtest::BTC; });
    ASSERT_NE(it, list.end());
    // The delete is given both as the view's pending delete index and as a queued DeleteAddress
    // for the same index.
    app->view.pending_address_delete = static_cast<std::size_t>(it - list.begin());
    actions.push_back(app::act::DeleteAddress{static_cast<std::size_t>(it - list.begin())});
    apply(*app, actions);
    // Deleting the address leaves its events in the log, so the card still lists the same three
    // lines.
    EXPECT_EQ(lines(), three);

    // The run's end keeps the newest events: the outflows before them go.
    std::vector<store::ChangeEvent> many(store::EVENTS_KEPT - 1, event("2024-05-04 09:30", ""));
    many.push_back(event("2024-05-04 09:31", "out"));
    run(std::move(many));
    EXPECT_EQ(app->records.events.size(), store::EVENTS_KEPT);
    EXPECT_EQ(lines(), (std::vector<std::string>{"2024-05-04 09:31"}));
}

TEST_F(AlarmCardsWithShell, DismissingTheSuspiciousCardSwitchesItsAlarmOff) {
    // The same dismissal is checked in both layouts; the frame draws the card only while
    // dust_alert is set, so the card must disappear once the action is applied.
    for (app::Layout layout : {app::Layout::Desktop, app::Layout::Phone}) {
        SCOPED_TRACE(layout == app::Layout::Phone ? "compact" : "full");
        ViewHarness h;
        auto app = viewtest::fixture_app();
        app->records.settings.dust_alert = true;
        app->records.events = {event("2024-05-01 09:30", "poison")};
        app::Actions actions;
        h.frame([&] {
            if (app->records.settings.dust_alert) app::suspicious_tx_card(*app, actions, layout);
        });
        ASSERT_TRUE(h.click("知道了"));
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_TRUE(is<app::act::DismissPoisonAlert>(actions[0]));
        apply(*app, actions);
        EXPECT_FALSE(app->records.settings.dust_alert);
        h.frame();
        EXPECT_FALSE(h.shows("⚠ 偵測到可疑交易（可能是地址投毒）"));
    }
}

TEST(AlarmCards, SuspiciousCardFullAndCompact) {
    auto app = viewtest::fixture_app();
    // Indexes 0 and 3 are poison events with notes, 1 is dust with an empty kind, 2 is a whale and
    // 4 is a plain change; only 0, 1 and 3 are suspicious.
    app->records.events = {
        event("2024-05-01 09:00", "poison", false, "零元轉帳　對方：0xabc"),
        event("2024-05-01 09:10", "", true),
        event("2024-05-01 09:20", "whale"),
        event("2024-05-01 09:30", "poison", false, "仿冒地址（較早的交易）　對方：bc1qxyz"),
        event("2024-05-01 09:40", "", false),
    };
    const auto& ev = app->records.events;
    const std::string TITLE = "⚠ 偵測到可疑交易（可能是地址投毒）";

    ViewHarness full_h;
    app::Actions actions;
    full_h.frame([&] { app::suspicious_tx_card(*app, actions, app::Layout::Desktop); });
    // On the desktop all three are listed newest first (3, 1, 0), each note on its own line
    // indented by two full-width spaces.
    EXPECT_EQ(full_h.labels(ui::ItemKind::Text),
              (std::vector<std::string>{TITLE, app::alarm_event_line(ev[3]), "　　" + ev[3].note,
                                        app::alarm_event_line(ev[1]), app::alarm_event_line(ev[0]),
                                        "　　" + ev[0].note, ADVICE_SUSPICIOUS}));
    const ui::DrawnItem* full_title = full_h.find(TITLE);
    const ui::DrawnItem* full_button = full_h.find("知道了");
    ASSERT_TRUE(full_title && full_button);
    // The button stands at the right end of the header row.
    EXPECT_LT(full_button->y0, full_title->y1);
    EXPECT_GT(full_button->x0, full_title->x1);
    // The button's right edge is the 1240 screen width less the window padding and the card's 12
    // margin.
    EXPECT_NEAR(full_button->x1, 1240 - ImGui::GetStyle().WindowPadding.x - 12, 1.0f);

    ViewHarness compact_h(viewtest::Screen{360, 740, true});
    compact_h.frame([&] { app::suspicious_tx_card(*app, actions, app::Layout::Phone); });
    // The phone form lists only the two newest (3 and its note, then 1) and puts the button below
    // the advice.
    EXPECT_EQ(compact_h.labels(ui::ItemKind::Text),
              (std::vector<std::string>{TITLE, app::alarm_event_line(ev[3]), "　　" + ev[3].note,
                                        app::alarm_event_line(ev[1]), ADVICE_SUSPICIOUS}));
    const ui::DrawnItem* compact_title = compact_h.find(TITLE);
    const ui::DrawnItem* compact_button = compact_h.find("知道了");
    const ui::DrawnItem* advice = compact_h.find(ADVICE_SUSPICIOUS);
    ASSERT_TRUE(compact_title && compact_button && advice);
    // The button comes after the advice; the title is smaller than on the desktop.
    EXPECT_GE(compact_button->y0, advice->y1);
    EXPECT_LT(compact_title->y1 - compact_title->y0, full_title->y1 - full_title->y0);
    // Everything stays inside the narrow screen.
    for (const ui::DrawnItem& item : compact_h.items()) EXPECT_LE(item.x1, 360.0f) << item.label;
    // Drawing without a click queues no action.
    EXPECT_TRUE(actions.empty());
}
