// The quotes section: which coins it lists, what each cell says, and what it shows before any
// price (or when both exchanges failed).
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/state/launch_options.h"
#include "app/views/quotes_panel.h"
#include "app/views/run_texts.h"
#include "support/view_harness.h"

using app::QuoteRow;
using viewtest::ViewHarness;

namespace {

// Valid addresses of three families, used as the first field of snapshot keys of the form
// "address|chain|SYMBOL".
constexpr const char* BTC = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
constexpr const char* EVM = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
constexpr const char* TRON = "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7";

// Copies views into strings so the results compare with, and print like, the expected vectors.
std::vector<std::string> strings(const std::vector<std::string_view>& v) { return {v.begin(), v.end()}; }

// BitoPro quotes BTC in USDT, USDT and BITO only in NT$; Binance quotes ETH.
void with_prices(app::App& a) {
    a.market.bitopro_prices = {{"usdt_twd", 32.0}, {"btc_twd", 2345678.9}, {"btc_usdt", 73302.4}, {"bito_twd", 31.5}};
    a.market.bitopro_stats = {{"usdt_twd", {0.05, 32.7, 31.1}}, {"btc_usdt", {1.25, 75000, 71000}}};
    a.market.binance_prices = {{"ETHUSDT", 3000.0}, {"ETHBTC", 0.0409}};
    a.market.binance_stats = {{"ETHUSDT", {-0.8, 3100, 2900}}};
}

// Sets the process-wide layout to Phone for its scope and puts Desktop back on destruction, so a
// failing assertion still leaves later tests on the desktop.
struct PhoneLayout {
    PhoneLayout() { app::set_active_layout(app::Layout::Phone); }
    ~PhoneLayout() { app::set_active_layout(app::Layout::Desktop); }
};

}  // namespace

// Each case adds an address that is not valid with a BTC balance, which must add no coin; BTC and
// ETH are listed even with nothing held, and "all coins" always gives 15.
TEST(Quotes, HeldCoins) {
    struct Case {
        const char* name;
        store::Snapshot snapshot;
        std::vector<std::string> held;
    };
    // Only a string that reads as a nonzero number counts as held: "0", "+0", "-0", "12abc" and
    // the number 7 add nothing, while "-3" does.
    const std::vector<Case> cases = {
        {"nothing stored", {}, {"BTC", "ETH"}},
        {"USDC.e counts as USDC, in market order",
         {{std::string(EVM) + "|pol|USDC.e", "5"}, {std::string(EVM) + "|bsc|BNB", "1"}},
         {"BTC", "ETH", "USDC", "BNB"}},
        {"zero, signed zero, not a number, not a string",
         {{std::string(EVM) + "|pol|POL", "0"}, {std::string(EVM) + "|bsc|BNB", "+0"},
          {std::string(EVM) + "|eth|APE", "-0"}, {std::string(EVM) + "|eth|SHIB", "12abc"},
          {std::string(EVM) + "|eth|TON", 7}},
         {"BTC", "ETH"}},
        {"a negative balance is held", {{std::string(EVM) + "|eth|XAUT", "-3"}}, {"BTC", "ETH", "XAUT"}},
        {"a watch-group address counts", {{std::string(TRON) + "|tron|TRX", "9"}}, {"BTC", "ETH", "TRX"}},
        {"a key on a chain the address is not valid on", {{std::string(BTC) + "|ltc|LTC", "9"}}, {"BTC", "ETH"}},
    };
    for (const Case& c : cases) {
        auto a = viewtest::fixture_app();
        a->records.addresses.push_back({"壞的", "not an address", "我的錢包", false});
        a->records.snapshot = c.snapshot;
        a->records.snapshot["not an address|btc|BTC"] = "5";
        EXPECT_EQ(strings(app::held_coins(*a)), c.held) << c.name;
        EXPECT_EQ(strings(app::shown_coins(*a)), c.held) << c.name;
        a->view.show_all_coins = true;
        EXPECT_EQ(app::shown_coins(*a).size(), 15u) << c.name;
    }
}

// BITO has no USDT pair, so its USDT price is converted through NT$: 31.5 / 32.0 = 0.984375, shown
// as "0.9844" with source 換算; BTC's 2345678.9 NT$ is rounded to "NT$ 2,345,679"; ETH has no NT$
// pair and shows "—".
TEST(Quotes, Rows) {
    app::App a;
    with_prices(a);
    struct Case {
        const char* symbol;
        const char* usdt;
        const char* twd;
        const char* source;
        const char* change_hover;  // "" when no change is known
    };
    const std::vector<Case> cases = {
        {"BTC", "73,302.40", "NT$ 2,345,679", "Bito", "24 小時最高 75,000.00　最低 71,000.00\n漲跌來源：BitoPro"},
        {"ETH", "3,000.00", "—", "幣安", "24 小時最高 3,100.00　最低 2,900.00\n漲跌來源：幣安"},
        {"USDT", "1.0000", "NT$ 32.0000", "", "24 小時最高 32.7000　最低 31.1000\n漲跌來源：BitoPro 對台幣"},
        {"BITO", "0.9844", "NT$ 31.5000", "換算", ""},
        {"TON", "—", "—", "", ""},
    };
    for (const Case& c : cases) {
        const QuoteRow row = app::quote_row(a.market, c.symbol);
        EXPECT_EQ(row.usdt, c.usdt) << c.symbol;
        EXPECT_EQ(row.twd, c.twd) << c.symbol;
        EXPECT_EQ(row.source, c.source) << c.symbol;
        EXPECT_EQ(row.change ? row.change->hover : "", std::string(c.change_hover)) << c.symbol;
    }
    // The row keeps the exchange's percent exactly as given.
    EXPECT_DOUBLE_EQ(app::quote_row(a.market, "ETH").change->percent, -0.8);
}

TEST(Quotes, PhoneSourceLine) {
    std::vector<QuoteRow> rows(5);
    const char* symbols[] = {"BTC", "ETH", "USDT", "BITO", "BNB"};
    const char* sources[] = {"Bito", "幣安", "", "換算", "Bito"};
    for (int i = 0; i < 5; ++i) {
        rows[i].symbol = symbols[i];
        rows[i].source = sources[i];
    }
    // Rows are grouped by source in order of first appearance, BTC and BNB together; USDT's empty
    // source forms no group, leaving three.
    const auto groups = app::source_groups(rows);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].symbols, (std::vector<std::string>{"BTC", "BNB"}));
    // "Bito" is written out as BitoPro in the phone line; no groups give an empty line.
    EXPECT_EQ(app::source_line(groups), "來源　BitoPro：BTC、BNB；幣安：ETH；換算：BITO");
    EXPECT_EQ(app::source_line({}), "");
}

TEST(Quotes, LinesBeforeAnyPrice) {
    struct Case {
        const char* name;
        std::optional<std::string> bitopro_error, binance_error;
        bool some_price;
        std::vector<std::string> texts;
        zq_theme::Slot slot;
    };
    // The placeholder shown before any query.
    const std::string promise = "查詢後會顯示各幣對 USDT、台幣的價格（BitoPro、幣安公開報價）";
    const std::vector<Case> cases = {
        {"never queried", {}, {}, false, {promise}, zq_theme::WEAK_TEXT},
        {"both exchanges failed", "連不上伺服器", "逾時", false,
         {"BitoPro 報價讀不到（連不上伺服器）", "幣安報價讀不到（逾時）"}, zq_theme::WARNING},
        {"BitoPro failed, Binance gave nothing", "HTTP 503", {}, false, {"BitoPro 報價讀不到（HTTP 503）"},
         zq_theme::WARNING},
        {"older prices stay shown", "連不上伺服器", "逾時", true, {}, zq_theme::WARNING},
    };
    for (const Case& c : cases) {
        app::App a;
        a.market.bitopro_error = c.bitopro_error;
        a.market.binance_error = c.binance_error;
        // A single Binance price is enough to hide every note, even with both errors set.
        if (c.some_price) a.market.binance_prices["BTCUSDT"] = 70000;
        std::vector<std::string> texts;
        for (const app::QuoteNote& n : app::no_price_notes(a.market)) {
            texts.push_back(n.text);
            EXPECT_EQ(n.slot, c.slot) << c.name;
        }
        EXPECT_EQ(texts, c.texts) << c.name;
    }
}

// With every coin chosen and both exchanges failing, the error lines replace the table, while the
// heading and the checkbox stay.
TEST(QuotesView, BothExchangesFailed) {
    ViewHarness h;
    auto a = viewtest::fixture_app();
    a->market.bitopro_error = "連不上伺服器";
    a->market.binance_error = "逾時";
    a->view.show_all_coins = true;
    h.frame([&] { app::quotes_panel(*a); });
    EXPECT_TRUE(h.shows("BitoPro 報價讀不到（連不上伺服器）"));
    EXPECT_TRUE(h.shows("幣安報價讀不到（逾時）"));
    EXPECT_FALSE(h.shows("查詢後會顯示各幣對 USDT、台幣的價格（BitoPro、幣安公開報價）"));
    EXPECT_FALSE(h.shows("幣")) << "no table";
    EXPECT_TRUE(h.shows("行情"));
    EXPECT_TRUE(h.shows("全部幣"));
}

// With Binance failing, the rows come from BitoPro alone and a note says so; TRX and XAUT appear
// only once "全部幣" is ticked.
TEST(QuotesView, DesktopTableAndCheckbox) {
    ViewHarness h;
    auto a = viewtest::fixture_app();
    with_prices(*a);
    a->market.binance_error = "HTTP 451";
    a->market.binance_prices.clear();
    h.frame([&] { app::quotes_panel(*a); });
    EXPECT_TRUE(h.shows("1 USDT ＝ NT$ 32.0000　（BitoPro）"));
    EXPECT_TRUE(h.shows("來源"));
    EXPECT_TRUE(h.shows("Bito"));
    EXPECT_TRUE(h.shows("幣安報價讀不到（HTTP 451），只用 BitoPro"));
    EXPECT_TRUE(h.shows("24h＝24 小時漲跌，漲綠跌紅"));
    EXPECT_FALSE(h.shows("TRX"));
    ASSERT_TRUE(h.click("全部幣"));
    EXPECT_TRUE(a->view.show_all_coins);
    EXPECT_TRUE(h.shows("TRX"));
    EXPECT_TRUE(h.shows("XAUT"));
}

// On the phone the heading and the source column are gone and one source line under the table
// takes their place.
TEST(QuotesView, PhoneDropsHeadingAndSourceColumn) {
    PhoneLayout phone;
    ViewHarness h({360, 740, true});
    auto a = viewtest::fixture_app();
    with_prices(*a);
    h.frame([&] { app::quotes_panel(*a); });
    EXPECT_FALSE(h.shows("行情"));
    EXPECT_TRUE(h.shows("全部幣"));
    EXPECT_FALSE(h.shows("來源"));
    EXPECT_FALSE(h.shows("Bito"));
    EXPECT_TRUE(h.shows("來源　BitoPro：BTC；幣安：ETH"));
    EXPECT_TRUE(h.shows("1 ETH ＝ 0.04090 BTC"));
    EXPECT_TRUE(h.shows("（幣安）"));
}

// Every character the panel shows once prices come, and did not show before them, is among
// those the window builds ahead with a run's texts: the frame that takes a run's first prices
// waits for no glyph, a first start's included.
TEST(QuotesView, PricesBringNoCharacterBeyondThoseBuiltAhead) {
    // The characters built into the font ahead of time, as one string.
    const std::string ahead = app::texts_a_run_can_show();
    for (bool phone_layout : {false, true}) {
        SCOPED_TRACE(phone_layout ? "phone" : "desktop");
        std::optional<PhoneLayout> phone;
        if (phone_layout) phone.emplace();
        ViewHarness h(phone_layout ? viewtest::Screen{360, 740, true} : viewtest::Screen{});
        // The characters of every item drawn, beyond ASCII.
        auto drawn = [&](std::set<std::string>& out) {
            for (const app::ui::DrawnItem& item : h.items())
                for (std::size_t i = 0; i < item.label.size();) {
                    std::size_t n = 1;
                    while (i + n < item.label.size() && (static_cast<unsigned char>(item.label[i + n]) & 0xC0) == 0x80) ++n;
                    // Characters of one byte are ASCII and are left out.
                    if (static_cast<unsigned char>(item.label[i]) >= 0x80) out.insert(item.label.substr(i, n));
                    i += n;
                }
        };
        auto a = viewtest::fixture_app();
        std::set<std::string> before, priced;
        // Before prices, both checkbox states are drawn, so characters already shown then need not
        // be built ahead.
        for (bool all : {false, true}) {
            a->view.show_all_coins = all;
            h.frame([&] { app::quotes_panel(*a); });
            drawn(before);
        }
        with_prices(*a);
        for (bool binance_failed : {false, true}) {
            // Once set, the Binance error stays for the remaining frames of this pass.
            if (binance_failed) a->market.binance_error = "HTTP 451";
            for (bool all : {false, true}) {
                a->view.show_all_coins = all;
                h.frame([&] { app::quotes_panel(*a); });
                drawn(priced);
            }
        }
        // Confirms the priced frames drew both a change arrow and a converted price, so the check
        // below is not vacuous.
        EXPECT_TRUE(priced.count("▲") && priced.count("換")) << "the priced panel was drawn";
        for (const std::string& c : priced)
            if (!before.count(c)) EXPECT_NE(ahead.find(c), std::string::npos) << c << " is not built ahead";
    }
}
