// The change log: how a row looks, the rows newest first, and which event a click selects; the
// right panel queues that event's details.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string_view>
#include <variant>

#include "app/views/change_log.h"
#include "app/views/right_panel.h"
#include "support/item_queries.h"
#include "support/view_harness.h"

using viewtest::ViewHarness;

namespace {

store::ChangeEvent event(const char* time, base::i128 delta, const char* kind = "", bool dust = false,
                         const char* note = "") {
    store::ChangeEvent e;
    e.time = time;
    e.label = "主錢包";
    e.addr = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
    e.chain = "eth";
    e.sym = "USDT";
    e.dec = 6;
    e.delta = delta;
    e.kind = kind;
    e.dust = dust;
    e.note = note;
    return e;
}

}  // namespace

TEST(ChangeLog, RowLook) {
    struct Case {
        const char* name;
        store::ChangeEvent e;
        bool flagged;
        zq_theme::Slot ink;
        std::string tag;
    };
    const std::vector<Case> cases = {
        {"inflow", event("t", 5), false, zq_theme::SUCCESS, ""},
        {"outflow", event("t", -5), false, zq_theme::WARNING, ""},
        {"no change", event("t", 0), false, zq_theme::WARNING, ""},
        {"dust inflow", event("t", 5, "", true), true, zq_theme::ERROR, ""},
        {"cold-wallet outflow", event("t", -5, "out"), true, zq_theme::ERROR, "　🚨 冷錢包轉出"},
        {"large change on a watch address", event("t", -5, "whale"), false, zq_theme::WARNING, "　👁 觀察地址大額變動"},
        {"suspicious transaction", event("t", 0, "poison"), true, zq_theme::ERROR, "　⚠ 可疑交易"},
        {"a kind this version does not know", event("t", 5, "Out"), false, zq_theme::SUCCESS, ""},
    };
    for (const Case& c : cases) {
        const app::LogRowLook look = app::log_row_look(c.e);
        EXPECT_EQ(look.flagged, c.flagged) << c.name;
        EXPECT_EQ(look.ink, c.ink) << c.name;
        EXPECT_EQ(look.tag, c.tag) << c.name;
    }
}

TEST(ChangeLogView, NoEvents) {
    ViewHarness h;
    auto a = viewtest::fixture_app();
    std::optional<std::size_t> clicked;
    h.frame([&] { clicked = app::change_log_list(*a); });
    EXPECT_TRUE(h.shows("還沒有變動"));
    EXPECT_EQ(h.labels(app::ui::ItemKind::Card).size(), 0u);
    EXPECT_FALSE(clicked);
}

TEST(ChangeLogView, NewestFirstAndAClickQueuesItsDetails) {
    ViewHarness h;
    auto a = viewtest::fixture_app();
    a->records.events = {event("2025-12-01 08:00", 5, "", false, "舊的備註"), event("2025-12-02 09:00", -5, "whale"),
                 event("2025-12-03 10:00", 0, "poison", false, "對方地址和你的很像")};
    app::Actions actions;
    h.frame([&] { app::right_panel(*a, actions); });
    EXPECT_TRUE(h.shows("變動紀錄"));
    EXPECT_TRUE(h.shows("跟上次查到的餘額比；紅色＝可疑。點一筆看明細"));

    // Rows from the newest; the tag follows the time directly; a note makes a third line.
    std::vector<std::string> firsts;
    for (const auto& item : h.items())
        if (item.label.rfind("2025-12-", 0) == 0) firsts.push_back(item.label);
    EXPECT_EQ(firsts, (std::vector<std::string>{"2025-12-03 10:00　⚠ 可疑交易", "2025-12-02 09:00　👁 觀察地址大額變動",
                                                "2025-12-01 08:00"}));
    EXPECT_TRUE(h.shows("對方地址和你的很像"));
    EXPECT_TRUE(h.shows("舊的備註"));
    EXPECT_LT(h.find("2025-12-03 10:00　⚠ 可疑交易")->y0, h.find("2025-12-01 08:00")->y0);

    // The newest row is the last event; the oldest is 0.
    ASSERT_TRUE(h.click("2025-12-03 10:00　⚠ 可疑交易"));
    ASSERT_EQ(actions.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<app::act::OpenChangeDetails>(actions[0]));
    EXPECT_EQ(std::get<app::act::OpenChangeDetails>(actions[0]).event_index, 2u);
    ASSERT_TRUE(h.click("##event0"));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(std::get<app::act::OpenChangeDetails>(actions[1]).event_index, 0u);
    ASSERT_TRUE(h.click("2025-12-02 09:00　👁 觀察地址大額變動"));
    EXPECT_EQ(std::get<app::act::OpenChangeDetails>(actions.at(2)).event_index, 1u);
}

// Of a long log only the rows in view are built; the others keep their place, so that scrolling
// reaches the oldest row, which then is built and can be clicked.
TEST(ChangeLogView, BuildsOnlyTheRowsInView) {
    ViewHarness h;
    auto a = viewtest::fixture_app();
    for (int i = 0; i < 500; ++i)
        a->records.events.push_back(event("2025-12-01 08:00", i % 3 == 0 ? -5 : 5, "", false, i % 7 == 0 ? "備註" : ""));
    std::optional<std::size_t> clicked;
    h.frame([&] {
        if (auto index = app::change_log_list(*a)) clicked = index;
    });
    h.settle();  // every row was built once, and once more at the width the scroll bar leaves
    auto rows = [&h] {
        std::vector<std::string> ids;
        for (const auto& item : h.items())
            if (item.kind == app::ui::ItemKind::Card) ids.push_back(item.id);
        return ids;
    };
    const std::vector<std::string> first = rows();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "##event499");
    EXPECT_LT(first.size(), 40u) << "a window of 860 points shows a few dozen rows at most";

    // Scrolled to the end, row by row as the stored heights become known.
    ImGuiWindow* log = nullptr;
    for (ImGuiWindow* w : h.context()->Windows)
        if (std::string_view(w->Name).find("##change_log") != std::string_view::npos) log = w;
    ASSERT_NE(log, nullptr);
    viewtest::scroll_to_end_until(h, log, [&] { return rows().back() == "##event0"; });
    const std::vector<std::string> last = rows();
    EXPECT_EQ(last.back(), "##event0");
    EXPECT_LT(last.size(), 40u);
    ASSERT_TRUE(h.click("##event0"));
    EXPECT_EQ(clicked, 0u);
}
