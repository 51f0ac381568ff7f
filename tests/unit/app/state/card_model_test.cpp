// What an address card and a group header show, as both layouts draw it: the holdings rows with
// their unconfirmed parts, failures, never-queried coins and latest changes, the note and the
// values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/card_model.h"
#include "zq_theme/palette.h"

using app::CardModel;
using app::HoldingRow;
using chains::Chain;

namespace {

// A one-chain address: its card has exactly one BTC row, and every change() event is filed under
// it.
const std::string BTC = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
// The first test shows that this address's card covers Ethereum, BSC and Polygon, with 8, 3 and 4
// coin rows.
const std::string EVM = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
// A Tron address with TRX and USDT rows. The fixture prices TRX but not USDT, so a zero USDT row
// has an empty value while TRX shows NT$0.00.
const std::string TRON = "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7";

// Builds a change event on the BTC coin with 8 decimals. A delta of 150000000 reads as 1.5 and 546
// as 0.00000546, and the fixed time is the one that every expected change text carries.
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

// Every test files the address in the same group with the flag false. The default label is used to
// check the label slot in normal text colour, and an empty label gets the placeholder in the weak
// colour.
CardModel card_of(const app::App& a, const std::string& addr, const app::LatestEvents& latest = {},
                  std::string label = "我的 BTC 收款") {
    return app::card_model(a, {std::move(label), addr, "我的錢包", false}, latest);
}

}  // namespace

TEST(CardModel, BeforeTheFirstQueryEveryCoinOfEveryChainIsNotQueriedYet) {
    app::App a;
    const CardModel card = card_of(a, EVM, {}, "");
    EXPECT_EQ(card.label, (app::SlotText{"（沒有備註）", zq_theme::WEAK_TEXT}));
    EXPECT_FALSE(card.value) << "no value before any price";
    EXPECT_EQ(card.chain_list, (std::vector<Chain>{Chain::Eth, Chain::Bsc, Chain::Pol}));
    // Ethereum 8 coins, BSC 3, Polygon 4.
    ASSERT_EQ(card.rows.size(), 15u);
    // Collects the rows that carry the chain's name. Each chain gets exactly one, and it is on the
    // native coin's row.
    std::vector<std::pair<Chain, std::string>> named;
    for (const HoldingRow& r : card.rows) {
        EXPECT_FALSE(r.queried) << r.symbol;
        EXPECT_EQ(r.amount, "尚未查詢");
        EXPECT_TRUE(r.value.empty());
        EXPECT_FALSE(r.error_row);
        if (r.chain_name) named.emplace_back(r.chain, r.symbol);
    }
    EXPECT_EQ(named, (std::vector<std::pair<Chain, std::string>>{{Chain::Eth, "ETH"}, {Chain::Bsc, "BNB"},
                                                                {Chain::Pol, "POL"}}));
    // Rows that were never queried are not known zeros, so nothing is hidden or counted.
    EXPECT_EQ(card.hidden, 0u);
    EXPECT_EQ(card.hidden_text, "");

    // Text that is no address still gets a card with its label, but with no chains and no rows.
    const CardModel none = card_of(a, "not an address");
    EXPECT_TRUE(none.chain_list.empty());
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.label, (app::SlotText{"我的 BTC 收款", zq_theme::TEXT}));
}

TEST(CardModel, AmountsValuesUnconfirmedPartsAndFailures) {
    struct Case {
        const char* what;
        std::function<void(app::App&)> setup;
        std::string addr;
        std::vector<HoldingRow> rows;
        std::size_t hidden;
        std::string hidden_text;
    };
    // A coin row with a known amount; `named` for the first row of its chain.
    const auto coin = [](Chain chain, std::string sym, bool named, std::string amount, std::string unconfirmed,
                         std::string value) {
        HoldingRow r;
        r.chain = chain;
        r.chain_name = named;
        r.symbol = std::move(sym);
        r.queried = true;
        r.amount = std::move(amount);
        r.unconfirmed = std::move(unconfirmed);
        r.value = std::move(value);
        return r;
    };
    // Only the fields that differ from a default HoldingRow are set. The whole-row comparison then
    // also checks that queried, unconfirmed, value and change stay empty.
    HoldingRow unqueried_btc;
    unqueried_btc.chain_name = true;
    unqueried_btc.symbol = "BTC";
    unqueried_btc.amount = "尚未查詢";
    // The stored task error is shown inside a fixed lead-in. `named` is true when no row of the
    // chain comes before the error row.
    const auto failure = [](bool named) {
        HoldingRow r;
        r.chain = Chain::Tron;
        r.error_row = true;
        r.chain_name = named;
        r.error = "這次查詢失敗：連不上伺服器";
        return r;
    };
    const std::vector<Case> cases = {
        {"an unconfirmed part stands apart from the amount, which the value counts alone",
         [](app::App& a) {
             // Snapshot amounts are base-unit strings, so 150000000 is 1.5 BTC. The pending 150000
             // is 0.0015 and only annotates the row. The value is 1.5 × 2,000,000 = NT$3,000,000.
             a.records.snapshot[BTC + "|btc|BTC"] = "150000000";
             a.query.pending_amounts[BTC + "|btc|BTC"] = 150000;
         },
         BTC, {coin(Chain::Btc, "BTC", true, "1.5", "（含未確認 0.0015）", "NT$3,000,000")}, 0, ""},
        {"an unconfirmed part without a known amount is not shown",
         [](app::App& a) { a.query.pending_amounts[BTC + "|btc|BTC"] = 150000; },
         BTC, {unqueried_btc}, 0, ""},
        {"a coin without a price has no value",
         [](app::App& a) {
             a.records.snapshot[BTC + "|btc|BTC"] = "150000000";
             // Only the BTC price is removed, so the amount stays and the value goes blank.
             a.market.bitopro_prices.erase("btc_twd");
         },
         BTC, {coin(Chain::Btc, "BTC", true, "1.5", "", "")}, 0, ""},
        {"known zeros are left out and counted; the failure then names the chain",
         [](app::App& a) {
             // Both Tron coins are known zeros and are hidden by default, which makes hidden 2.
             // With no visible row left, the failure row carries the chain name.
             a.records.snapshot[TRON + "|tron|TRX"] = "0";
             a.records.snapshot[TRON + "|tron|USDT"] = "0";
             a.query.task_errors[{TRON, Chain::Tron}] = "連不上伺服器";
         },
         TRON, {failure(true)}, 2, "另有 2 項餘額為 0"},
        {"with the zeros shown the failure follows them without the chain's name",
         [](app::App& a) {
             // show_zero keeps both zero rows. The failure row then comes after them without the
             // chain name.
             a.records.settings.show_zero = true;
             a.records.snapshot[TRON + "|tron|TRX"] = "0";
             a.records.snapshot[TRON + "|tron|USDT"] = "0";
             a.query.task_errors[{TRON, Chain::Tron}] = "連不上伺服器";
         },
         TRON,
         {coin(Chain::Tron, "TRX", true, "0", "", "NT$0.00"), coin(Chain::Tron, "USDT", false, "0", "", ""), failure(false)},
         0, ""},
        {"a failure on another address leaves this one alone",
         [](app::App& a) {
             a.records.snapshot[TRON + "|tron|TRX"] = "0";
             a.records.snapshot[TRON + "|tron|USDT"] = "0";
             // Task errors are keyed by (address, chain). This key pairs the BTC address with
             // Tron, so the Tron card sees no failure.
             a.query.task_errors[{BTC, Chain::Tron}] = "連不上伺服器";
         },
         TRON, {}, 2, "另有 2 項餘額為 0"},
    };
    // Each case starts from a fresh App priced for BTC and TRX, then applies its own setup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::App a;
        a.market.bitopro_prices = {{"btc_twd", 2000000.0}, {"trx_twd", 5.0}};
        c.setup(a);
        const CardModel card = card_of(a, c.addr);
        EXPECT_EQ(card.rows, c.rows);
        EXPECT_EQ(card.hidden, c.hidden);
        EXPECT_EQ(card.hidden_text, c.hidden_text);
    }
}

// 50000000 base units is 0.5 BTC, and at 2,000,000 that is NT$1,000,000. A price table that lacks
// BTC gives a zero figure marked incomplete, not an absent value.
TEST(CardModel, TheCardsValueOnceThereArePrices) {
    app::App a;
    a.records.snapshot[BTC + "|btc|BTC"] = "50000000";
    EXPECT_FALSE(card_of(a, BTC).value);
    a.market.bitopro_prices = {{"eth_twd", 100000.0}};
    EXPECT_EQ(card_of(a, BTC).value, "NT$0.00（不完整）") << "priced, but not this coin: the figure says it is short";
    a.market.bitopro_prices["btc_twd"] = 2000000.0;
    EXPECT_EQ(card_of(a, BTC).value, "NT$1,000,000");
}

TEST(CardModel, LatestChangeTextAndColour) {
    struct Case {
        long long delta;
        bool dust;
        const char* text;
        int slot;
    };
    // A positive change uses the success slot, and a negative or zero change uses warning. Dust
    // uses error whatever its sign and adds the warning mark.
    const Case cases[] = {
        {150000000, false, "最近變動 +1.5\u30002024-05-01 12:00", zq_theme::SUCCESS},
        {-150000000, false, "最近變動 -1.5\u30002024-05-01 12:00", zq_theme::WARNING},
        {0, false, "最近變動 0\u30002024-05-01 12:00", zq_theme::WARNING},
        {546, true, "最近變動 +0.00000546\u30002024-05-01 12:00\u3000⚠ 疑似粉塵", zq_theme::ERROR},
        {-546, true, "最近變動 -0.00000546\u30002024-05-01 12:00\u3000⚠ 疑似粉塵", zq_theme::ERROR},
    };
    // The snapshot is empty, so the BTC row is still unqueried but still shows the change.
    app::App a;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Before the first query too: a change stands on the coin's row whatever its amount.
        const std::vector<store::ChangeEvent> events = {change(c.delta, c.dust)};
        const CardModel card = card_of(a, BTC, app::LatestEvents(events));
        ASSERT_EQ(card.rows.size(), 1u);
        EXPECT_EQ(card.rows[0].change, (app::SlotText{c.text, c.slot}));
    }
    // Another coin's change is not this one's.
    const std::vector<store::ChangeEvent> events = {change(1)};
    // The only event belongs to the BTC address, so no row on the EVM card shows a change.
    const CardModel other = card_of(a, EVM, app::LatestEvents(events));
    for (const HoldingRow& r : other.rows) EXPECT_EQ(r.change.text, "") << r.symbol;
}

TEST(GroupHeaderTexts, NameCountAndTotal) {
    app::App a;
    // The BTC address appears twice, in different groups. GroupRow member lists index into this
    // vector.
    a.records.addresses = {{"", BTC, "我的錢包", false}, {"", TRON, "觀察名單", false}, {"", BTC, "觀察名單", false}};
    a.records.snapshot[BTC + "|btc|BTC"] = "50000000";
    // own lists index 0. watch has the watch flag and lists indexes 1 and 2.
    const app::GroupRow own{"我的錢包", 1000000, false, {0}}, watch{"觀察名單", 500000, true, {1, 2}};
    EXPECT_EQ(app::group_name_text(own), "📁 我的錢包");
    EXPECT_EQ(app::group_name_text(watch), "👁 觀察名單");
    EXPECT_EQ(app::address_count_text(0), "0 個地址");
    EXPECT_EQ(app::address_count_text(12), "12 個地址");
    EXPECT_FALSE(app::group_total_text(a, own)) << "no total before any price";
    a.market.bitopro_prices = {{"eth_twd", 100000.0}};
    // Each price edit is followed by changed(PRICES) before the total is read again.
    a.figures.changed(app::figure_inputs::PRICES);
    EXPECT_EQ(app::group_total_text(a, own), "NT$0.00（不完整）") << "priced, but not the coin it holds";
    a.market.bitopro_prices = {{"btc_twd", 2000000.0}};
    a.figures.changed(app::figure_inputs::PRICES);
    EXPECT_EQ(app::group_total_text(a, own), "NT$1,000,000");
    // Index 2 is the same BTC address, and the Tron address has no snapshot, so the watch total is
    // also 0.5 × 2,000,000.
    EXPECT_EQ(app::group_total_text(a, watch), "NT$1,000,000") << "a watch group has its own total";
    // A group with no members has nothing unpriced, so its total carries no incomplete mark.
    EXPECT_EQ(app::group_total_text(a, {"空的", 1000000, false, {}}), "NT$0.00");
}
