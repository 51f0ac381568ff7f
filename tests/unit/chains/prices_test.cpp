/*
 * Tests the price feeds, the quote lookups built on them, and the checks that decide which NT$
 * prices survive. Each feed test starts a netsim::Server with either the recorded live fixtures or
 * a route list built by route(). It then calls the real fetch functions, whose requests that
 * server answers and logs, and inspects prices, stats, error texts and the request log. The read_*
 * tests hand parsed JSON straight to the readers, and the lookup tests pass hand-built maps. The
 * last test feeds the result of check_against_other_exchange into keep_plausible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/ascii.h"
#include "chains/chain.h"
#include "chains/prices.h"
#include "chains/prices_feed.h"
#include "chains/quote_checks.h"
#include "netsim/netsim.h"
#include "support/turkish_locale.h"

using nlohmann::json;

namespace {

// Binance's 24-hour ticker path: both the main host and the mirror are routed on it, and the live
// fixture test checks that its single request used it.
const std::string kBinancePath = "/api/v3/ticker/24hr?type=MINI";

// Tags a reply description with the host and path it answers, giving one entry of the route list
// netsim::Server takes; the other keys, such as status, body, body_text or drop, describe what is
// sent back.
json route(const std::string& host, const std::string& path, json reply) {
    reply["host"] = host;
    reply["path"] = path;
    return reply;
}

// The live BitoPro reply yields 18 quotes as a list in reply order, not a map.
// fetch_bitopro_prices returns that same list, and the two fetches make two logged requests, the
// first a GET of /v3/tickers.
TEST(BitoProFeed, ReadsTheLiveFixture) {
    netsim::Server net(netsim::fixtures("live"));
    ASSERT_TRUE(net.ok()) << net.error();
    auto t = chains::fetch_bitopro_tickers();
    ASSERT_TRUE(t.ok()) << *t.error;
    ASSERT_EQ(t.prices.size(), 18u);
    EXPECT_EQ(t.prices[0].first, "btc_twd");  // reply order kept
    EXPECT_EQ(t.prices[0].second, 3100000.0);
    EXPECT_EQ(t.prices[17].first, "eth_btc");
    ASSERT_TRUE(t.stats.count("usdt_twd"));
    EXPECT_DOUBLE_EQ(t.stats["usdt_twd"].change, 0.05);

    auto p = chains::fetch_bitopro_prices();
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.prices, t.prices);
    auto log = net.requests_to("api.bitopro.com");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["path"], "/v3/tickers");
    EXPECT_EQ(log[0]["method"], "GET");
}

// Each element of data is judged alone, and only eth_btc, f_usdt and g_twd survive, in reply
// order. Dropped are unreadable, null, zero, negative, exponent, hex and infinite prices, a pair
// that is not a string, an element that is not an object, the upper-case BTC_TWD, usdt_eur, and
// both a_twd entries.
TEST(BitoProFeed, ElementRules) {
    const json reply = json::parse(R"({"data": [
        {"pair": "a_twd", "lastPrice": " 31.5 ", "priceChange24hr": "1.5", "high24hr": 40, "low24hr": "30"},
        {"pair": "b_twd", "lastPrice": "abc", "priceChange24hr": "1"},
        {"pair": "c_twd", "lastPrice": null},
        {"pair": "d_twd", "lastPrice": "0"},
        {"pair": "e_twd", "lastPrice": "-1"},
        {"pair": "eth_btc", "lastPrice": 0.035},
        {"pair": "usdt_eur", "lastPrice": "1"},
        {"pair": "BTC_TWD", "lastPrice": "1"},
        {"pair": "f_usdt", "lastPrice": "2", "priceChange24hr": "x"},
        {"pair": "g_twd", "lastPrice": "3", "priceChange24hr": "-2"},
        {"pair": "h_twd", "lastPrice": "1e3"},
        {"pair": "i_twd", "lastPrice": "0x10"},
        {"pair": "j_twd", "lastPrice": "inf"},
        {"pair": 5, "lastPrice": "1"},
        "junk",
        {"pair": "a_twd", "lastPrice": "32", "priceChange24hr": "2"}
    ]})");
    auto t = chains::read_bitopro_tickers(reply);
    ASSERT_TRUE(t.ok());
    // A pair quoted twice ("a_twd") has neither quote taken; a quote written with an exponent
    // ("h_twd") is no plain decimal.
    const chains::PriceList want = {{"eth_btc", 0.035}, {"f_usdt", 2.0}, {"g_twd", 3.0}};
    EXPECT_EQ(t.prices, want);
    // Statistics: no change, no stats; a missing high reads as 0.
    ASSERT_EQ(t.stats.size(), 1u);
    // g_twd's change text "-2" reads as -2.0, and its absent high24hr gives 0.
    EXPECT_EQ(t.stats["g_twd"].change, -2.0);
    EXPECT_EQ(t.stats["g_twd"].high, 0.0);
    // f_usdt keeps its price while its unreadable change "x" leaves it out of stats, and a_twd,
    // dropped as a duplicate, has no stats either.
    EXPECT_FALSE(t.stats.count("f_usdt"));
    EXPECT_FALSE(t.stats.count("a_twd"));

    // An empty data array is a successful read with no quotes. A data that is not an array, a null
    // or missing data, or a top level that is not an object all give the same format error text.
    EXPECT_TRUE(chains::read_bitopro_tickers(json::parse(R"({"data": []})")).ok());
    for (const char* bad : {R"({"data": {}})", R"({})", R"([])", R"("x")", R"({"data": null})"}) {
        auto r = chains::read_bitopro_tickers(json::parse(bad));
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(*r.error, "報價格式看不懂");
    }
}

// Each case routes one failing reply to /v3/tickers and checks the exact error text passed up. The
// cases are HTTP 500, HTTP 429 with its own text, a body that is not JSON, a data field that is
// not an array, an oversized body, and a dropped connection.
TEST(BitoProFeed, NetworkAndFormatErrorsPassUp) {
    const std::string host = "api.bitopro.com", path = "/v3/tickers";
    const struct {
        json reply;
        const char* error;
    } cases[] = {
        {{{"status", 500}, {"body", json::object()}}, "伺服器回應 HTTP 500"},
        {{{"status", 429}, {"body", json::object()}}, "查詢太頻繁，被暫時限制（稍後會自動再查）"},
        {{{"body_text", "<html>busy</html>"}}, "回應格式看不懂"},
        {{{"body", {{"data", "none"}}}}, "報價格式看不懂"},
        {{{"body_repeat", {{"text", " "}, {"count", 4194305}}}}, "回應太大"},
        {{{"drop", true}}, "連不上伺服器"},
    };
    for (const auto& c : cases) {
        netsim::Server net({}, json::array({route(host, path, c.reply)}));
        ASSERT_TRUE(net.ok()) << net.error();
        auto t = chains::fetch_bitopro_tickers();
        ASSERT_FALSE(t.ok()) << c.error;
        EXPECT_EQ(*t.error, c.error);
    }
    // While RefusedNetwork is in scope the connection fails, and fetch_bitopro_prices reports the
    // same text as the dropped-connection case above.
    netsim::RefusedNetwork refused;
    EXPECT_EQ(*chains::fetch_bitopro_prices().error, "連不上伺服器");
}

// Binance's reply is a top-level array. ETHUSDT, lacking openPrice, is dropped, as are TRXUSDT's
// zero price, XRPUSDT's unreadable one, USDTUSDT, the lower-case btcusdt, BNBBTC and the bare
// number 7.
TEST(BinanceFeed, KeepsOnlyTheMarketSymbols) {
    const json reply = json::parse(R"([
        {"symbol": "BTCUSDT", "openPrice": "100", "lastPrice": "110", "highPrice": "120", "lowPrice": "90"},
        {"symbol": "ETHUSDT", "lastPrice": "3000", "highPrice": "1"},
        {"symbol": "BNBUSDT", "openPrice": "0", "lastPrice": "600"},
        {"symbol": "TRXUSDT", "openPrice": "1", "lastPrice": "0"},
        {"symbol": "XRPUSDT", "openPrice": "2", "lastPrice": "x"},
        {"symbol": "ETHBTC", "openPrice": 0.04, "lastPrice": 0.035, "highPrice": "bad"},
        {"symbol": "USDTUSDT", "openPrice": "1", "lastPrice": "1"},
        {"symbol": "btcusdt", "openPrice": "1", "lastPrice": "1"},
        {"symbol": "BNBBTC", "openPrice": "1", "lastPrice": "1"},
        {"symbol": "DOGEUSDT", "openPrice": "1", "lastPrice": "1"},
        {"symbol": "DOGEUSDT", "openPrice": "0.2", "lastPrice": "0.25"},
        7
    ])");
    auto t = chains::read_binance_tickers(reply);
    ASSERT_TRUE(t);
    // DOGEUSDT is quoted twice: neither is taken.
    const chains::PriceMap want = {{"BTCUSDT", 110}, {"BNBUSDT", 600}, {"ETHBTC", 0.035}};
    EXPECT_EQ(t->prices, want);
    ASSERT_EQ(t->stats.size(), 2u);
    // Change is the percentage move from openPrice to lastPrice: (110 - 100) / 100 * 100 = 10.
    // BNBUSDT's openPrice of 0 leaves it a price but no stats entry, which is why stats holds only
    // two.
    EXPECT_DOUBLE_EQ(t->stats["BTCUSDT"].change, 10.0);
    EXPECT_EQ(t->stats["BTCUSDT"].high, 120.0);
    EXPECT_EQ(t->stats["BTCUSDT"].low, 90.0);
    EXPECT_DOUBLE_EQ(t->stats["ETHBTC"].change, (0.035 - 0.04) / 0.04 * 100);
    // ETHBTC's unreadable highPrice "bad" reads as 0 rather than rejecting the quote.
    EXPECT_EQ(t->stats["ETHBTC"].high, 0.0);
    // An object at the top level is not a reply, so the reader returns an empty result instead of
    // one carrying an error.
    EXPECT_FALSE(chains::read_binance_tickers(json::object()));
}

// fetch_binance_tickers asks the main host once in every row and turns to the mirror only when the
// main answer fails in any way. That covers an HTTP error, a body that is not an array, one that
// is not JSON, and a dropped connection. When both fail, the mirror's error is the one reported,
// as the 451-then-503 and 500-then-bad-array rows show.
TEST(BinanceFeed, MainBaseThenMirror) {
    const json mini = json::array({{{"symbol", "BTCUSDT"}, {"openPrice", "1"}, {"lastPrice", "2"}}});
    const json mirror_mini = json::array({{{"symbol", "ETHUSDT"}, {"openPrice", "1"}, {"lastPrice", "3"}}});
    const std::string main = "api.binance.com", mirror = "data-api.binance.vision";
    const struct {
        const char* name;
        json main_reply;
        json mirror_reply;
        const char* want_symbol;  // nullptr: error expected
        const char* error;
        // Requests the mirror must receive: 0 when the main host answers, 1 in every other row.
        std::size_t mirror_requests;
    } cases[] = {
        {"main answers", {{"body", mini}}, {{"body", mirror_mini}}, "BTCUSDT", nullptr, 0},
        {"main 451", {{"status", 451}, {"body", {{"msg", "restricted"}}}}, {{"body", mirror_mini}}, "ETHUSDT", nullptr, 1},
        {"main not an array", {{"body", {{"code", -1}}}}, {{"body", mirror_mini}}, "ETHUSDT", nullptr, 1},
        {"main not json", {{"body_text", "oops"}}, {{"body", mirror_mini}}, "ETHUSDT", nullptr, 1},
        {"main dropped", {{"drop", true}}, {{"body", mirror_mini}}, "ETHUSDT", nullptr, 1},
        {"both fail", {{"status", 451}}, {{"status", 503}}, nullptr, "伺服器回應 HTTP 503", 1},
        {"mirror not an array", {{"status", 500}}, {{"body", {{"a", 1}}}}, nullptr, "幣安報價格式看不懂", 1},
    };
    for (const auto& c : cases) {
        netsim::Server net({}, json::array({route(main, kBinancePath, c.main_reply),
                                            route(mirror, kBinancePath, c.mirror_reply)}));
        ASSERT_TRUE(net.ok()) << net.error();
        auto t = chains::fetch_binance_tickers();
        if (c.want_symbol) {
            ASSERT_TRUE(t.ok()) << c.name << ": " << *t.error;
            EXPECT_EQ(t.prices.size(), 1u) << c.name;
            EXPECT_TRUE(t.prices.count(c.want_symbol)) << c.name;
        } else {
            ASSERT_FALSE(t.ok()) << c.name;
            EXPECT_EQ(*t.error, c.error) << c.name;
        }
        EXPECT_EQ(net.requests_to(main).size(), 1u) << c.name;
        EXPECT_EQ(net.requests_to(mirror).size(), c.mirror_requests) << c.name;
    }
}

// In the live fixture the main host answers, so only one request is made, and each of the 13 kept
// quotes also has stats.
TEST(BinanceFeed, ReadsTheLiveFixture) {
    netsim::Server net(netsim::fixtures("live"));
    ASSERT_TRUE(net.ok()) << net.error();
    auto t = chains::fetch_binance_tickers();
    ASSERT_TRUE(t.ok()) << *t.error;
    EXPECT_EQ(t.prices.size(), 13u);  // 12 USDT pairs and ETHBTC; BNBBTC is not wanted
    EXPECT_EQ(t.stats.size(), 13u);
    EXPECT_EQ(t.prices["ETHBTC"], 0.03545);
    ASSERT_EQ(net.requests().size(), 1u);
    EXPECT_EQ(net.requests()[0]["path"], kBinancePath);
}

// usdt_quote tries BitoPro's coin_usdt pair first, then Binance's COINUSDT, then BitoPro's
// coin_twd divided by usdt_twd; for BTC that is 3000000 / 30 = 100000. A suffix after a dot is
// dropped, so USDC.e is looked up as USDC. BitoPro has usdc_twd but no usdc_usdt, so Binance's
// USDCUSDT at 0.9 wins before any conversion.
TEST(QuoteLookups, SourcesInOrder) {
    const chains::PriceMap bito = {{"btc_twd", 3000000}, {"usdt_twd", 30}, {"eth_usdt", 3500}, {"usdc_twd", 31}};
    const chains::PriceMap binance = {{"ETHUSDT", 3400}, {"DOGEUSDT", 0.2}, {"USDCUSDT", 0.9}};
    const chains::PriceMap none;

    auto q = chains::usdt_quote("ETH", bito, binance);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->price, 3500);
    EXPECT_EQ(q->source, "BitoPro");
    q = chains::usdt_quote("DOGE", bito, binance);
    EXPECT_EQ(q->price, 0.2);
    EXPECT_EQ(q->source, "幣安");
    q = chains::usdt_quote("BTC", bito, binance);
    EXPECT_EQ(q->price, 100000);
    EXPECT_EQ(q->source, "台幣價換算");
    q = chains::usdt_quote("USDC.e", bito, binance);  // read as USDC
    EXPECT_EQ(q->price, 0.9);
    // USDT is priced at 1 with an empty source even when both maps are empty.
    q = chains::usdt_quote("USDT", none, none);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->price, 1.0);
    EXPECT_EQ(q->source, "");
    // btc_twd alone cannot be converted without usdt_twd, so there is no quote.
    EXPECT_FALSE(chains::usdt_quote("BTC", {{"btc_twd", 3000000}}, none));
    EXPECT_FALSE(chains::usdt_quote("usdt", none, none));  // the USDT check is exact

    // eth_btc_quote prefers BitoPro's eth_btc, then Binance's ETHBTC, then the ratio of ETH and
    // BTC prices in USDT drawn from either map: 3000 / 100000 = 0.03. With no BTC price there is
    // no quote.
    auto r = chains::eth_btc_quote({{"eth_btc", 0.05}}, {{"ETHBTC", 0.04}});
    EXPECT_EQ(r->price, 0.05);
    EXPECT_EQ(r->source, "BitoPro");
    r = chains::eth_btc_quote(none, {{"ETHBTC", 0.04}});
    EXPECT_EQ(r->source, "幣安");
    r = chains::eth_btc_quote({{"eth_usdt", 3000}}, {{"BTCUSDT", 100000}});
    EXPECT_DOUBLE_EQ(r->price, 0.03);
    EXPECT_EQ(r->source, "USDT 價換算");
    EXPECT_FALSE(chains::eth_btc_quote({{"eth_usdt", 3000}}, none));
}

// For USDT only BitoPro's usdt_twd counts, so Binance's USDTUSDT is not used without it. Other
// coins try BitoPro's coin_usdt, then Binance's COINUSDT, then BitoPro's coin_twd. BTC has no
// btc_usdt here, so BTCUSDT wins, and with Binance empty btc_twd is used. eth_btc_stats prefers
// eth_btc over ETHBTC.
TEST(QuoteLookups, ChangeSources) {
    const chains::QuoteStatsMap bito = {{"usdt_twd", {0.1, 1, 1}}, {"eth_usdt", {2, 0, 0}}, {"btc_twd", {3, 0, 0}},
                                        {"eth_btc", {4, 0, 0}}};
    const chains::QuoteStatsMap binance = {{"ETHUSDT", {5, 0, 0}}, {"BTCUSDT", {6, 0, 0}}, {"USDTUSDT", {7, 0, 0}},
                                           {"ETHBTC", {8, 0, 0}}, {"USDCUSDT", {9, 0, 0}}};
    auto c = chains::change_24h_source("USDT", bito, binance);
    EXPECT_EQ(c->stats.change, 0.1);
    EXPECT_EQ(c->source, "BitoPro 對台幣");
    EXPECT_FALSE(chains::change_24h_source("USDT", {}, binance));
    EXPECT_EQ(chains::change_24h_source("ETH", bito, binance)->source, "BitoPro");
    EXPECT_EQ(chains::change_24h_source("BTC", bito, binance)->source, "幣安");
    EXPECT_EQ(chains::change_24h_source("BTC", bito, {})->source, "BitoPro 對台幣");
    EXPECT_EQ(chains::change_24h_source("USDC.e", bito, binance)->stats.change, 9);
    EXPECT_FALSE(chains::change_24h_source("DOGE", bito, binance));
    EXPECT_EQ(chains::eth_btc_stats(bito, binance)->change, 4);
    EXPECT_EQ(chains::eth_btc_stats({}, binance)->change, 8);
    EXPECT_FALSE(chains::eth_btc_stats({}, {}));
}

// Under a Turkish user's character type every market coin still finds its exchange pairs: "BITO"
// and "SHIB" hold an 'I', which that locale's case functions would not lower-case.
TEST(QuoteLookups, SameInATurkishLocale) {
    chains::PriceMap bito, binance;
    chains::QuoteStatsMap bito_stats;
    // Builds each exchange pair for every market coin with ASCII lower-casing, so the maps hold
    // exactly the keys the lookups must form.
    for (std::string_view coin : chains::MARKET_COINS) {
        const std::string low = base::ascii_lower(coin);
        bito[low + "_usdt"] = 2.0;
        bito[low + "_twd"] = 64.0;
        bito_stats[low + "_usdt"] = {1.5, 0, 0};
        binance[std::string(coin) + "USDT"] = 3.0;
    }
    // The lookups below run while this object is in place; why_not() returns an empty text when
    // the Turkish character type could be set up, and the test stops otherwise.
    test_locale::TurkishCharacterType turkish;
    ASSERT_EQ(turkish.why_not(), "");
    for (std::string_view coin : chains::MARKET_COINS) {
        // USDT is skipped because usdt_quote answers it with 1 and an empty source, not from the
        // maps.
        if (coin == "USDT") continue;
        SCOPED_TRACE(std::string(coin));
        auto q = chains::usdt_quote(coin, bito, binance);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->source, "BitoPro");
        EXPECT_EQ(q->price, 2.0);
        auto c = chains::change_24h_source(coin, bito_stats, {});
        ASSERT_TRUE(c);
        EXPECT_EQ(c->source, "BitoPro");
        EXPECT_EQ(chains::twd_price_key(coin), base::ascii_lower(coin) + "_twd");
    }
    // read_price still trims the surrounding space and tab under this locale.
    const json spaced = " 31.5\t";
    EXPECT_EQ(chains::read_price(&spaced), 31.5);
}

// read_price takes a JSON number, or a string holding a decimal or exponent number with
// surrounding whitespace and a leading + allowed. Empty, non-numeric, comma-grouped, hex, nan,
// incomplete-exponent and overflowing texts give nothing, as do null, booleans, arrays and a null
// pointer.
TEST(ReadPrice, NumbersAndDecimalTexts) {
    const struct {
        json v;
        std::optional<double> want;
    } cases[] = {
        {3, 3.0},        {2.5, 2.5},        {"  7.25\t", 7.25}, {"+1.5", 1.5}, {"-2", -2.0}, {"1e-3", 0.001},
        {".5", 0.5},     {"5.", 5.0},       {"", std::nullopt}, {"abc", std::nullopt}, {"1,000", std::nullopt},
        {"0x1A", std::nullopt}, {"nan", std::nullopt}, {"1e", std::nullopt}, {"1e999", std::nullopt},
        {nullptr, std::nullopt}, {true, std::nullopt}, {json::array(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(chains::read_price(&c.v), c.want) << c.v.dump();
    EXPECT_EQ(chains::read_price(nullptr), std::nullopt);
}

}  // namespace

// Last prices as BitoPro's reply writes them, through the real client and reader: a quote is
// taken only when it is a plain decimal above zero.
TEST(BitoProFeed, OnlyPlainPositiveDecimalsAreQuotes) {
    // Each row becomes its own pair c<i>_twd in one reply, so a pair missing from the result means
    // the reader rejected that value. Unlike read_price, "+5", " 5" and exponent forms fail here,
    // and so does a 401-digit text.
    const struct {
        json last;
        std::optional<double> want;
    } rows[] = {
        {"3100000", 3100000.0}, {"3100000.5", 3100000.5}, {"0.00075", 0.00075}, {"5.", 5.0}, {3100000, 3100000.0},
        {0.5, 0.5},             {"0", std::nullopt},      {"0.000", std::nullopt},  {"-1000", std::nullopt},
        {-1000, std::nullopt},  {0, std::nullopt},        {"NaN", std::nullopt},    {"Infinity", std::nullopt},
        {"1e309", std::nullopt}, {"1e308", std::nullopt}, {"1e15", std::nullopt},   {"1e-300", std::nullopt},
        {"1000abc", std::nullopt}, {"+5", std::nullopt},  {" 5", std::nullopt},     {"", std::nullopt},
        {".", std::nullopt},    {"1.2.3", std::nullopt},  {"0x10", std::nullopt},   {nullptr, std::nullopt},
        {true, std::nullopt},   {"1" + std::string(400, '0'), std::nullopt},
    };
    json data = json::array();
    for (std::size_t i = 0; i < std::size(rows); ++i)
        data.push_back({{"pair", "c" + std::to_string(i) + "_twd"}, {"lastPrice", rows[i].last}});
    netsim::Server net({}, json::array({route("api.bitopro.com", "/v3/tickers", {{"body", {{"data", data}}}})}));
    ASSERT_TRUE(net.ok()) << net.error();
    auto t = chains::fetch_bitopro_tickers();
    ASSERT_TRUE(t.ok()) << *t.error;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string pair = "c" + std::to_string(i) + "_twd";
        // prices is a list, so the pair is searched for linearly.
        auto it = std::find_if(t.prices.begin(), t.prices.end(), [&](const auto& q) { return q.first == pair; });
        const std::optional<double> got = it == t.prices.end() ? std::nullopt : std::optional<double>(it->second);
        EXPECT_EQ(got, rows[i].want) << rows[i].last.dump();
    }
}

// BitoPro's quotes judged against Binance's of the same coins, the session's last good quotes and
// the previous reply's quotes that nothing vouched for: the NT$ price each coin is left with.
TEST(QuoteChecks, OtherExchangeAndLastGoodQuote) {
    // Every row starts from this reply, a consistent set near 32.1 NT$ per USDT (110000 / 3419.5
    // and 70 / 2.184 both come near it). Each row then swaps in its own quotes for the pairs they
    // name.
    const chains::PriceList bitopro = {{"eth_twd", 110000}, {"usdt_twd", 32.1}, {"usdc_twd", 32.05}, {"xrp_twd", 70},
                                       {"bito_twd", 5.5},   {"btc_usdt", 96500}};
    const chains::PriceMap binance = {{"BTCUSDT", 96480}, {"ETHUSDT", 3419.5}, {"USDCUSDT", 0.9998}, {"XRPUSDT", 2.184}};
    const chains::PriceMap none;
    // Binance's BTC price in NT$ comes to about 96480 × 32.1 ≈ 3097000. Quotes 1.4 times that, or
    // 1/1.45 of it, are kept, while 2.9 times is not, and a rejected quote falls back to the last
    // good price or to nothing. With no Binance quote, a quote is kept when the last good price or
    // the previous reply's unvouched quote is near it. The previous reply never outweighs Binance.
    const struct {
        const char* name;
        chains::PriceList quotes;  // beside `bitopro`
        chains::PriceMap other;    // Binance's quotes
        chains::PriceMap last_good;
        std::string pair;
        std::optional<double> want;
        chains::PriceMap earlier = {};  // the previous reply's quotes nothing vouched for
    } rows[] = {
        {"agrees with the other exchange", {{"btc_twd", 3100000}}, binance, none, "btc_twd", 3100000.0},
        {"a digit off, the last good price kept", {{"btc_twd", 31000000}}, binance, {{"btc_twd", 3000000}}, "btc_twd", 3000000.0},
        {"far above the other's, no last good price", {{"btc_twd", 1e15}}, binance, none, "btc_twd", std::nullopt},
        {"near zero, the last good price kept", {{"btc_twd", 1e-300}}, binance, {{"btc_twd", 3000000}}, "btc_twd", 3000000.0},
        {"the largest number", {{"btc_twd", 1e308}}, binance, none, "btc_twd", std::nullopt},
        {"without the other, far from the last good price", {{"btc_twd", 1e15}}, none, {{"btc_twd", 3000000}}, "btc_twd",
         3000000.0},
        {"without the other, near the last good price", {{"btc_twd", 3100000}}, none, {{"btc_twd", 3000000}}, "btc_twd",
         3100000.0},
        {"with nothing to compare", {{"btc_twd", 1e15}}, none, none, "btc_twd", std::nullopt},
        {"with nothing to compare but the previous reply's quote it agrees with", {{"btc_twd", 3100000}}, none, none,
         "btc_twd", 3100000.0, {{"btc_twd", 3000000}}},
        {"with nothing to compare but the previous reply's quote far from it", {{"btc_twd", 3100000}}, none, none,
         "btc_twd", std::nullopt, {{"btc_twd", 3100000000}}},
        {"far from the previous reply's quote, near the last good price", {{"btc_twd", 3100000}}, none,
         {{"btc_twd", 3000000}}, "btc_twd", 3100000.0, {{"btc_twd", 3100000000}}},
        {"a tenfold move two replies in a row agree on", {{"bito_twd", 55}}, binance, {{"bito_twd", 5.5}}, "bito_twd",
         55.0, {{"bito_twd", 50}}},
        {"2.9 times the other's, no last good price", {{"btc_twd", 2.9 * 3097000}}, binance, none, "btc_twd",
         std::nullopt},
        {"2.9 times the other's, the last good price kept", {{"btc_twd", 2.9 * 3097000}}, binance,
         {{"btc_twd", 3000000}}, "btc_twd", 3000000.0},
        {"the previous reply's quote does not outweigh the other exchange", {{"btc_twd", 2.9 * 3097000}}, binance, none,
         "btc_twd", std::nullopt, {{"btc_twd", 2.9 * 3097000}}},
        {"a regional premium of two fifths", {{"btc_twd", 1.4 * 3097000}}, binance, none, "btc_twd", 1.4 * 3097000},
        {"a discount of three tenths", {{"btc_twd", 3097000 / 1.45}}, binance, none, "btc_twd", 3097000 / 1.45},
        {"a fall both exchanges show", {{"btc_twd", 900000}}, {{"BTCUSDT", 28000}, {"ETHUSDT", 3419.5}, {"USDCUSDT", 0.9998}, {"XRPUSDT", 2.184}},
         {{"btc_twd", 3000000}}, "btc_twd", 900000.0},
        {"left out of the reply", {}, binance, {{"btc_twd", 3000000}}, "btc_twd", 3000000.0},
        {"quoted twice", {{"btc_twd", 3100000}, {"btc_twd", 3100000}}, none, {{"btc_twd", 3000000}}, "btc_twd", 3000000.0},
        {"USDT a hundred times too dear", {{"usdt_twd", 3210}}, binance, none, "usdt_twd", std::nullopt},
        {"the other coins through the USDT price the two exchanges imply", {{"usdt_twd", 3210}}, binance, none, "eth_twd",
         110000.0},
        {"a USDT pair against the other's", {{"eth_usdt", 34195}}, binance, {{"eth_usdt", 3400}}, "eth_usdt", 3400.0},
        {"a coin the other exchange does not quote", {{"bito_twd", 55}}, binance, {{"bito_twd", 5.5}}, "bito_twd", 5.5},
        {"ETH/BTC against the other's", {{"eth_btc", 3.5}}, {{"ETHBTC", 0.035}}, none, "eth_btc", std::nullopt},
    };
    // Builds each row's reply as bitopro minus every pair the row quotes, plus the row's quotes
    // appended, so a row can leave a pair out entirely or quote it twice.
    for (const auto& r : rows) {
        chains::PriceList reply = bitopro;
        std::erase_if(reply, [&](const auto& q) {
            return std::any_of(r.quotes.begin(), r.quotes.end(), [&](const auto& o) { return o.first == q.first; });
        });
        reply.insert(reply.end(), r.quotes.begin(), r.quotes.end());
        chains::QuoteStatsMap stats;
        // Every quote starts with an empty stats entry, so the check below can show it leaves
        // stats in place for each quote still in reply.
        for (const auto& q : reply) stats[q.first] = {};
        const auto confirmed = chains::check_against_other_exchange(reply, stats, r.other);
        for (const auto& q : reply) EXPECT_TRUE(stats.count(q.first)) << r.name << ": the stats of a kept quote stay";
        chains::PriceMap unvouched = r.earlier;
        const chains::PriceMap prices = chains::keep_plausible(r.last_good, unvouched, reply, confirmed);
        // A pair absent from keep_plausible's result means no NT$ price is shown for it.
        auto it = prices.find(r.pair);
        const std::optional<double> got = it == prices.end() ? std::nullopt : std::optional<double>(it->second);
        EXPECT_EQ(got, r.want) << r.name;
    }
}
