// The phone frame's bodies: the top bar's total and buttons, the tab bar and the pages the
// central panel switches between.
#include <gtest/gtest.h>

#include <cmath>

#include "app/mobile/bottom_bar.h"
#include "app/mobile/central_panel.h"
#include "app/mobile/top_bar.h"
#include "phone_fixture.h"

using viewtest::is;
namespace act = app::act;

// The fixture as it stands: the phone's size and layout, with queued actions applied after each
// frame.
class PhoneFrame : public phonetest::PhoneTest {};

namespace {

// The central panel with the import screen's clicks left unhandled (they are the import's tests).
void central_panel(app::App& app, app::Actions& actions) {
    // These click flags are never handled, so import buttons pressed on this panel do nothing.
    app::ImportClicks import_clicks;
    mobile::central_panel(app, actions, import_clicks);
}

}  // namespace

TEST_F(PhoneFrame, TopBarOnAFreshDataFolder) {
    // A fresh App in place of the fixture's: no addresses and no prices, so the total is "—" and
    // the query button is disabled.
    app = std::make_unique<app::App>();
    show(mobile::top_bar);
    EXPECT_TRUE(h.shows("總值"));
    EXPECT_TRUE(h.shows("—"));
    EXPECT_FALSE(h.shows("顯示的是上次存下的餘額，還沒重新查詢"));
    ASSERT_TRUE(h.find("🔄 查詢"));
    EXPECT_FALSE(h.find("🔄 查詢")->enabled) << "no empty query run from the phone";
    ASSERT_TRUE(h.find("＋"));
    EXPECT_TRUE(h.find("＋")->enabled);
    ASSERT_TRUE(h.click("＋"));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(is<act::OpenImport>(queued[0]));
    // The import screen is open now: the "＋" is gone, the top bar stays.
    EXPECT_FALSE(h.shows("＋"));
    EXPECT_TRUE(h.shows("總值"));
}

TEST_F(PhoneFrame, TopBarLinesAndTheRunInFlight) {
    // A stored balance with no query run yet brings up the note that the balances shown are the
    // saved ones.
    app->records.snapshot[phonetest::BTC + "|btc|BTC"] = "100000000";
    app->market.bitopro_error = "連線逾時";
    app->view.status = app::make_notice(zq_theme::SUCCESS, "已複製地址（貼上後記得核對頭尾）");
    show(mobile::top_bar);
    EXPECT_TRUE(h.shows("我的總資產（不含觀察組）")) << "the fixture has a watch group";
    EXPECT_TRUE(h.shows("顯示的是上次存下的餘額，還沒重新查詢"));
    const viewtest::DrawnItem* error = h.find("報價讀不到：連線逾時");
    const viewtest::DrawnItem* status = h.find("已複製地址（貼上後記得核對頭尾）");
    ASSERT_TRUE(error && status);
    EXPECT_LT(error->y0, status->y0) << "the price error stands above the status line";

    app->query.last_query = "2024-05-03 11:30";
    // The fake run reports 5 of 12 done. The query button then shows "5/12" and is disabled.
    qr_test::fake_run_in_flight(*app, 5, 12);
    h.frame();
    EXPECT_TRUE(h.shows("上次查詢 2024-05-03 11:30"));
    ASSERT_TRUE(h.find("5/12"));
    EXPECT_FALSE(h.find("5/12")->enabled);
    ASSERT_TRUE(h.click("＋")) << "importing still works during a run";
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(is<act::OpenImport>(queued[0]));
}

TEST_F(PhoneFrame, PricesWithoutCountedAddressesTotalZero) {
    app->market.bitopro_prices = {{"btc_twd", 2000000.0}};
    // Moving every address into the watch group leaves nothing counted, so a known price still
    // totals NT$0.00.
    for (store::AddressEntry& e : app->records.addresses) e.group = "觀察名單";
    show(mobile::top_bar);
    EXPECT_TRUE(h.shows("NT$0.00"));
}

TEST_F(PhoneFrame, TabsFillTheRowAndSelectTheirPage) {
    // A row 288 points wide, less 8 points of gaps, splits into three tabs of 280/3 ≈ 93.33
    // points.
    EXPECT_NEAR(mobile::tab_width(300 - 12), (300.0f - 6 - 6 - 8) / 3, 0.01f);
    show([](app::App& a, app::Actions&) { mobile::bottom_bar(a); });
    const viewtest::DrawnItem* first = h.find("💰 地址");
    const viewtest::DrawnItem* last = h.find("⚙ 設定");
    ASSERT_TRUE(first && last);
    EXPECT_GE(first->y1 - first->y0, 40.0f);
    EXPECT_NEAR(last->x1 - first->x0, ImGui::GetMainViewport()->WorkSize.x - 16, 2.0f)
        << "three buttons and two gaps span the row";
    // Tabs set phone_tab directly and queue nothing. Pressing the selected tab again leaves it as
    // it was.
    ASSERT_TRUE(h.click("📜 紀錄"));
    EXPECT_EQ(app->view.phone_tab, 1u);
    ASSERT_TRUE(h.click("⚙ 設定"));
    EXPECT_EQ(app->view.phone_tab, 2u);
    ASSERT_TRUE(h.click("⚙ 設定"));
    EXPECT_EQ(app->view.phone_tab, 2u);
    EXPECT_TRUE(queued.empty());
}

TEST_F(PhoneFrame, CentralPanelShowsTheSelectedPage) {
    show(central_panel);
    EXPECT_TRUE(h.shows("＋ 新群組"));
    app->view.phone_tab = 1;
    h.frame();
    EXPECT_TRUE(h.shows("變動紀錄"));
    EXPECT_FALSE(h.shows("＋ 新群組"));
    // Any index other than 1 draws the addresses page.
    app->view.phone_tab = 7;  // anything else is the addresses page
    h.frame();
    EXPECT_TRUE(h.shows("＋ 新群組"));
    app->view.phone_tab = 1;
    app->import_box.import_open = true;
    h.frame();
    EXPECT_FALSE(h.shows("變動紀錄")) << "the import screen takes the page's place";
    EXPECT_FALSE(h.shows("＋ 新群組"));
    // Closing the import screen leaves phone_tab as it was, so the history page returns.
    app->import_box.import_open = false;
    h.frame();
    EXPECT_TRUE(h.shows("變動紀錄")) << "the page selected before comes back";
}

TEST_F(PhoneFrame, HistoryPageOpensTheClickedChange) {
    store::ChangeEvent e;
    e.time = "2024-05-03 11:30";
    e.label = "我的 BTC 收款";
    e.addr = phonetest::BTC;
    e.chain = "btc";
    e.sym = "BTC";
    e.dec = 8;
    e.delta = 5000000;
    // The copy at index 1 is the newer change.
    app->records.events = {e, e};
    app->records.events[1].time = "2024-05-04 09:00";
    app->view.phone_tab = 1;
    show(central_panel);
    EXPECT_TRUE(h.shows("行情（對 USDT、台幣、ETH／BTC）"));
    const viewtest::DrawnItem* newest = h.find("2024-05-04 09:00");
    ASSERT_TRUE(newest);
    h.click_at(ImVec2((newest->x0 + newest->x1) / 2, (newest->y0 + newest->y1) / 2));
    h.frame();
    ASSERT_FALSE(queued.empty());
    ASSERT_TRUE(is<act::OpenChangeDetails>(queued[0]));
    // The action carries the change's index in records.events, here 1, the index of the row that
    // was clicked.
    EXPECT_EQ(std::get<act::OpenChangeDetails>(queued[0]).event_index, 1u);
}
