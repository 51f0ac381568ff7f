// What an address card shows: the holdings grid's rows, the latest-change text, the explorer
// link, and the card's tools driven through the view harness.
#include <gtest/gtest.h>

#include <imgui.h>

#include "app/shell/host.h"
#include "app/views/address_card.h"
#include "chains/address.h"
#include "list_fixture.h"
#include "zq_theme/palette.h"

using app::HoldingRow;
using chains::Chain;
using listtest::BTC;
using listtest::EVM;
using listtest::TRON;

namespace {

std::vector<HoldingRow> rows_of(const app::App& a, const std::string& addr, std::size_t& hidden,
                                const app::LatestEvents& latest = {}) {
    auto cls = chains::classify_address(addr);
    return app::holding_rows(cls.chains, a, addr, hidden, latest);
}

store::ChangeEvent change(long long delta, bool dust = false) {
    store::ChangeEvent e;
    e.addr = BTC;
    e.chain = "btc";
    e.sym = "BTC";
    e.dec = 8;
    e.delta = delta;
    e.dust = dust;
    e.time = "2024-05-01 12:00";
    return e;
}

}  // namespace

TEST(HoldingRows, BeforeTheFirstQueryEveryCoinOfEveryChainIsNotQueriedYet) {
    app::App a;
    std::size_t hidden = 0;
    std::vector<HoldingRow> rows = rows_of(a, EVM, hidden);
    // Ethereum 8 coins, BSC 3, Polygon 4.
    ASSERT_EQ(rows.size(), 15u);
    std::vector<std::pair<Chain, std::string>> named;
    for (const HoldingRow& r : rows) {
        EXPECT_FALSE(r.amount) << r.symbol;
        EXPECT_TRUE(r.value.empty());
        EXPECT_FALSE(r.error_row);
        if (r.chain_name) named.emplace_back(r.chain, r.symbol);
    }
    EXPECT_EQ(named, (std::vector<std::pair<Chain, std::string>>{{Chain::Eth, "ETH"}, {Chain::Bsc, "BNB"},
                                                                {Chain::Pol, "POL"}}));
    EXPECT_EQ(hidden, 0u);
    EXPECT_TRUE(app::holding_rows({}, a, "not an address", hidden, {}).empty());
}

TEST(HoldingRows, AmountsValuesPendingChangesAndErrors) {
    app::App a;
    a.bitopro_prices = {{"btc_twd", 2000000.0}, {"trx_twd", 5.0}};
    a.snapshot[BTC + "|btc|BTC"] = "150000000";
    a.pending_amounts[BTC + "|btc|BTC"] = 150000;
    a.snapshot[TRON + "|tron|TRX"] = "0";
    a.snapshot[TRON + "|tron|USDT"] = "0";
    app::LatestEvents latest{{BTC + "|btc|BTC", change(-2500)}};

    std::size_t hidden = 0;
    std::vector<HoldingRow> btc = rows_of(a, BTC, hidden, latest);
    ASSERT_EQ(btc.size(), 1u);
    EXPECT_EQ(btc[0].amount, "1.5（含未確認 0.0015）");  // no space before the bracket
    EXPECT_EQ(btc[0].value, "NT$3,000,000");
    EXPECT_EQ(btc[0].change, "最近變動 -0.000025\u30002024-05-01 12:00");
    EXPECT_EQ(btc[0].change_slot, zq_theme::WARNING);

    // Known zeros are left out and counted while "show_zero" is off; a failed chain with no row
    // left names the chain on its error row.
    a.task_errors[{TRON, Chain::Tron}] = "連不上伺服器";
    std::vector<HoldingRow> tron = rows_of(a, TRON, hidden);
    EXPECT_EQ(hidden, 2u);
    ASSERT_EQ(tron.size(), 1u);
    EXPECT_TRUE(tron[0].error_row);
    EXPECT_TRUE(tron[0].chain_name);
    EXPECT_EQ(tron[0].error, "這次查詢失敗：連不上伺服器");

    // With "show_zero" on: the zeros, a zero value with a price, none without, and the error
    // row after them without the chain's name.
    a.settings.show_zero = true;
    hidden = 0;
    tron = rows_of(a, TRON, hidden);
    EXPECT_EQ(hidden, 0u);
    ASSERT_EQ(tron.size(), 3u);
    EXPECT_EQ(tron[0].amount, "0");
    EXPECT_EQ(tron[0].value, "NT$0.00");
    EXPECT_EQ(tron[1].amount, "0");
    EXPECT_EQ(tron[1].value, "");
    EXPECT_FALSE(tron[1].chain_name);
    EXPECT_TRUE(tron[2].error_row);
    EXPECT_FALSE(tron[2].chain_name);
}

TEST(HoldingRows, LatestChangeTextAndColour) {
    struct Case {
        long long delta;
        bool dust;
        const char* text;
        int slot;
    };
    const Case cases[] = {
        {150000000, false, "最近變動 +1.5\u30002024-05-01 12:00", zq_theme::SUCCESS},
        {-150000000, false, "最近變動 -1.5\u30002024-05-01 12:00", zq_theme::WARNING},
        {0, false, "最近變動 0\u30002024-05-01 12:00", zq_theme::WARNING},
        {546, true, "最近變動 +0.00000546\u30002024-05-01 12:00\u3000⚠ 疑似粉塵", zq_theme::ERROR},
        {-546, true, "最近變動 -0.00000546\u30002024-05-01 12:00\u3000⚠ 疑似粉塵", zq_theme::ERROR},
    };
    for (const Case& c : cases) {
        app::ChangeText t = app::latest_change_text(change(c.delta, c.dust));
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.slot, c.slot) << c.text;
    }
}

// ---- Through the view harness ----

using CardTest = listtest::ListTest;

TEST_F(CardTest, ToolsFollowTheGroupAndTheList) {
    using V = std::vector<std::string>;
    show();
    // The first card of a group cannot move up; a watch group's card has no cold button; the
    // tools stand from the right in the order 🗑, ⬆, ✏, 移到…, 🧊.
    EXPECT_EQ(buttons_after("我的 BTC 收款"), (V{"🗑", "✏", "移到…", "🧊"}));
    EXPECT_EQ(buttons_after("冷錢包・以太坊"), (V{"🗑", "⬆", "✏", "移到…", "🧊 冷錢包"}));
    EXPECT_EQ(buttons_after("交易所熱錢包"), (V{"🗑", "✏", "移到…"}));
    EXPECT_FALSE(h.shows("（沒有備註）"));
    const viewtest::DrawnItem* del = h.find("🗑", nth_after("🗑", "我的 BTC 收款"));
    const viewtest::DrawnItem* move = h.find("移到…");
    ASSERT_TRUE(del && move);
    EXPECT_GT(del->x0, move->x1);  // right to left

    // The NT$ value once prices are known, left of the tools.
    app->bitopro_prices = {{"btc_twd", 2000000.0}};
    app->snapshot[BTC + "|btc|BTC"] = "50000000";
    h.frame();
    // (The first such text is the group's total.)
    const viewtest::DrawnItem* value = h.find("NT$1,000,000", nth_after("NT$1,000,000", "我的 BTC 收款"));
    ASSERT_NE(value, nullptr);
    EXPECT_LT(value->x1, h.find("🧊")->x0);
    EXPECT_GT(value->y0, h.find("我的 BTC 收款")->y0 - 5);

    // One group: no move menu; an empty note.
    app->groups.resize(1);
    app->addresses.resize(2);
    app->addresses[1].label.clear();
    h.frame();
    EXPECT_FALSE(h.shows("移到…"));
    EXPECT_TRUE(h.shows("（沒有備註）"));
}

TEST_F(CardTest, CopyPutsTheAddressOnTheClipboard) {
    show();
    ASSERT_TRUE(h.click("複製", 1));
    EXPECT_STREQ(ImGui::GetClipboardText(), EVM.c_str());
    ASSERT_TRUE(app->status);
    EXPECT_EQ(app->status->text, "已複製地址（貼上後記得核對頭尾）");
    EXPECT_EQ(app->status->color(), zq_theme::slot_color(zq_theme::SUCCESS));
    EXPECT_TRUE(queued.empty());
}

TEST_F(CardTest, ChainNameOpensTheExplorer) {
    std::vector<std::string> opened;
    app::HostFacilities previous = app::set_host_facilities(
        {.file_dialog = {}, .open_url = [&](std::string_view url) { opened.emplace_back(url); return true; }});
    show();
    // Every coin row reads "尚未查詢" before the first query; only a chain's first row is named.
    EXPECT_TRUE(h.shows("尚未查詢"));
    ASSERT_NE(h.find("以太坊"), nullptr);
    EXPECT_EQ(h.find("以太坊")->kind, app::ui::ItemKind::Link);
    ASSERT_TRUE(h.click("BSC（幣安鏈）"));
    ASSERT_TRUE(h.click("比特幣"));
    app::set_host_facilities(previous);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://bscscan.com/address/" + EVM,
                                                "https://mempool.space/address/" + BTC}));
}

TEST_F(CardTest, ZeroBalancesLeftOutAreCountedUnderTheCard) {
    for (const char* sym : {"ETH", "USDT"}) app->snapshot[EVM + "|eth|" + sym] = "0";
    app->snapshot[EVM + "|bsc|BNB"] = "7";
    show();
    EXPECT_TRUE(h.shows("另有 2 項餘額為 0（勾「顯示 0 餘額」可看）"));
    app->settings.show_zero = true;
    h.frame();
    EXPECT_FALSE(h.shows("另有 2 項餘額為 0（勾「顯示 0 餘額」可看）"));
}
