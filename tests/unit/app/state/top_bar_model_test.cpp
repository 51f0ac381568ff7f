// What the top bars show: the totals texts and the query button of each layout.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/state/top_bar_model.h"
#include "helpers.h"

namespace {

const std::string BTC = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
const std::string TRON = "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7";
// Snapshot keys join address, chain key and symbol with "|", so BTC_KEY is where the first entry's
// BTC balance is stored.
const std::string BTC_KEY = BTC + "|btc|BTC";

// Two own addresses and a watched one.
app::App two_groups() {
    app::App a;
    // The second group has its watch flag set, so the coins of the third entry, filed under it,
    // stay out of the own total.
    a.records.groups = {{"我的錢包", 1000000.0, false}, {"觀察名單", 500000.0, true}};
    a.records.addresses = {{"我的 BTC 收款", BTC, "我的錢包", false},
                   {"冷錢包・以太坊", "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", "我的錢包", true},
                   {"交易所熱錢包", TRON, "觀察名單", false}};
    return a;
}

}  // namespace

// The button's text follows the run; it is sized for its idle text and the longest progress a
// run of the list can show (three tasks an address at most), so its width stays.
TEST(TopBarModel, QueryButtonFollowsTheRun) {
    // Each row has a setup applied to the shared fixture, then the button expected on each layout;
    // a QueryButton's third field lists the texts its width is sized for.
    struct Case {
        const char* what;
        std::function<void(app::App&)> setup;
        app::QueryButton desktop, phone;
    };
    // The width placeholders hold as many 8s as the largest task count has digits. Three addresses
    // give at most 9 tasks, so "8/8"; forty give at most 120, so "888/888"; a run of 12 gives
    // "88/88" and also lists its current text.
    const std::vector<Case> cases = {
        {"idle with addresses", [](app::App&) {}, {"🔄 立即查詢", true, {"🔄 立即查詢", "查詢中 8/8…"}},
         {"🔄 查詢", true, {"🔄 查詢", "8/8"}}},
        {"nothing to query", [](app::App& a) { a.records.addresses.clear(); }, {"🔄 立即查詢", false, {"🔄 立即查詢", "查詢中 8/8…"}},
         {"🔄 查詢", false, {"🔄 查詢", "8/8"}}},
        {"a run in flight", [](app::App& a) { qr_test::fake_run_in_flight(a, 5, 12); },
         {"查詢中 5/12…", false, {"🔄 立即查詢", "查詢中 88/88…", "查詢中 5/12…"}},
         {"5/12", false, {"🔄 查詢", "88/88", "5/12"}}},
        {"forty addresses: up to 120 tasks",
         [](app::App& a) { a.records.addresses.resize(40, a.records.addresses[1]); },
         {"🔄 立即查詢", true, {"🔄 立即查詢", "查詢中 888/888…"}}, {"🔄 查詢", true, {"🔄 查詢", "888/888"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::App a = two_groups();
        c.setup(a);
        // Both layouts are checked against one App state; the structured binding copies each pair,
        // so expected is a local QueryButton.
        for (auto [layout, expected] : {std::pair{app::Layout::Desktop, c.desktop}, std::pair{app::Layout::Phone, c.phone}}) {
            const app::QueryButton b = app::query_button(a, layout);
            EXPECT_EQ(b.text, expected.text);
            // b.text is streamed so that a failing flag or width list names the button it came
            // from.
            EXPECT_EQ(b.enabled, expected.enabled) << b.text;
            EXPECT_EQ(b.width_texts, expected.width_texts) << b.text;
        }
    }
}

TEST(TopBarModel, TotalsTexts) {
    struct Case {
        const char* what;
        std::function<void(app::App&)> setup;
        app::TotalsTexts expected;
    };
    // Clearing the second group's watch flag leaves no watch group, which switches the caption to
    // the plain one.
    const auto no_watch = [](app::App& a) { a.records.groups[1].watch = false; };
    const std::vector<Case> cases = {
        {"before any price: no total, the note asks for a query",
         [&](app::App& a) { no_watch(a); },
         {"總值", "—", "", "", "　台幣價值要查詢後才有（BitoPro 公開報價）", zq_theme::WEAK_TEXT}},
        {"a watch group changes the caption",
         [](app::App&) {},
         {"我的總資產（不含觀察組）", "—", "", "", "　台幣價值要查詢後才有（BitoPro 公開報價）", zq_theme::WEAK_TEXT}},
        {"a stored snapshot before the first query",
         [&](app::App& a) {
             no_watch(a);
             // A stored balance with no last_query gives the line saying the figures are saved
             // ones, but with no prices the total stays "—".
             a.records.snapshot[BTC_KEY] = "150000000";
         },
         {"總值", "—", "顯示的是上次存下的餘額，還沒重新查詢", "", "　台幣價值要查詢後才有（BitoPro 公開報價）",
          zq_theme::WEAK_TEXT}},
        {"priced after a query: own addresses only",
         [](app::App& a) {
             a.records.snapshot[BTC_KEY] = "150000000";
             a.records.snapshot[TRON + "|tron|TRX"] = "1000000000";  // the watch group's
             a.market.bitopro_prices = {{"btc_twd", 2000000.0}, {"trx_twd", 4.0}};
             // The own 1.5 BTC at 2,000,000 gives NT$3,000,000; the TRX, though priced at 4, is in
             // the watch group and adds nothing. Setting last_query puts the query time in place
             // of the saved-balance line.
             a.query.last_query = "2024-05-01 09:30";
         },
         {"我的總資產（不含觀察組）", "NT$3,000,000", "上次查詢 2024-05-01 09:30", "", "　台幣價值依 BitoPro 最新成交價",
          zq_theme::WEAK_TEXT}},
        {"priced, but no address counts: zero with two decimals",
         [](app::App& a) {
             // Moving every address into the watch group leaves nothing to count; with a price
             // present the total reads zero with two decimals, whereas no price at all gives "—".
             for (auto& e : a.records.addresses) e.group = "觀察名單";
             a.market.bitopro_prices = {{"btc_twd", 2000000.0}};
         },
         {"我的總資產（不含觀察組）", "NT$0.00", "", "", "　台幣價值依 BitoPro 最新成交價", zq_theme::WEAK_TEXT}},
        {"a held coin without a price: the total leaves it out and says so",
         [](app::App& a) {
             a.records.snapshot[BTC_KEY] = "100000000";
             a.records.snapshot["0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed|eth|ETH"] = "2000000000000000000";
             a.records.snapshot[TRON + "|tron|TRX"] = "1000000000";  // the watch group's, unpriced too
             // Only ETH is priced: 2 ETH at 100,000 gives NT$200,000, and the unpriced own BTC
             // marks the total incomplete and replaces the note.
             a.market.bitopro_prices = {{"eth_twd", 100000.0}};
         },
         {"我的總資產（不含觀察組）", "NT$200,000（不完整）", "顯示的是上次存下的餘額，還沒重新查詢", "",
          "　有幣沒有可用的報價，沒算進總值", zq_theme::WEAK_TEXT}},
        {"only a watch group's coin without a price: the total is whole",
         [](app::App& a) {
             a.records.snapshot[BTC_KEY] = "100000000";
             a.records.snapshot[TRON + "|tron|TRX"] = "1000000000";
             // The TRX has no price but is watched, so 1 BTC at 2,000,000 gives a total with no
             // incomplete mark.
             a.market.bitopro_prices = {{"btc_twd", 2000000.0}};
         },
         {"我的總資產（不含觀察組）", "NT$2,000,000", "顯示的是上次存下的餘額，還沒重新查詢", "", "　台幣價值依 BitoPro 最新成交價",
          zq_theme::WEAK_TEXT}},
        {"a failed price fetch keeps the total of the kept prices, the note warns",
         [](app::App& a) {
             a.records.snapshot[BTC_KEY] = "100000000";
             a.market.bitopro_prices = {{"btc_twd", 2000000.0}};
             // Prices kept from before still value the total; the error text shows both as
             // price_error and as the note, which moves to the warning slot.
             a.market.bitopro_error = "連不上伺服器";
         },
         {"我的總資產（不含觀察組）", "NT$2,000,000", "顯示的是上次存下的餘額，還沒重新查詢", "報價讀不到：連不上伺服器",
          "　報價讀不到：連不上伺服器", zq_theme::WARNING}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::App a = two_groups();
        c.setup(a);
        // Fields are compared one at a time so a failure names the field that differs.
        const app::TotalsTexts t = app::totals_texts(a);
        EXPECT_EQ(t.caption, c.expected.caption);
        EXPECT_EQ(t.total, c.expected.total);
        EXPECT_EQ(t.query_line, c.expected.query_line);
        EXPECT_EQ(t.price_error, c.expected.price_error);
        EXPECT_EQ(t.price_note, c.expected.price_note);
        EXPECT_EQ(t.note_slot, c.expected.note_slot);
    }
}
