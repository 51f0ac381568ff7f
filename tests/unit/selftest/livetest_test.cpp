/*
 * These tests run the live network check through selftest::run_livetest_with against a simulated
 * network. LivetestIo supplies the write and sleep hooks. The write hook gathers the report into a
 * buffer that is later split into lines. The sleep hook records each pause instead of waiting, so
 * a run takes no real time. Each test sets up the network object first and keeps it alive through
 * the run, then compares whole report lines, line counts by prefix, and the failure count
 * returned.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "netsim/netsim.h"
#include "selftest/livetest.h"

using nlohmann::json;

namespace {

// Holds the count of failed items returned by the run, the report split into lines, and every
// pause that was asked for.
struct LiveRun {
    std::uint32_t failed = 0;
    std::vector<std::string> lines;
    std::vector<std::chrono::milliseconds> sleeps;

    bool has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    std::size_t count_prefix(const std::string& prefix) const {
        std::size_t n = 0;
        // Adds one for each line that starts with the prefix (rfind at position 0).
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    std::string text() const {
        std::string t;
        for (const auto& l : lines) t += l + "\n";
        return t;
    }
};

LiveRun run_livetest() {
    LiveRun run;
    std::string buffer;
    selftest::LivetestIo io;
    io.write = [&](std::string_view text) { buffer += text; };
    // The pauses are only recorded, so the tests run without real delays and can count them
    // afterwards.
    io.sleep = [&](std::chrono::milliseconds d) { run.sleeps.push_back(d); };
    run.failed = selftest::run_livetest_with(io);
    std::istringstream in(buffer);
    // getline strips each '\n', so a line compares without its ending.
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    // The report must end with a newline; otherwise the last line would be unterminated.
    EXPECT_TRUE(!buffer.empty() && buffer.back() == '\n');
    return run;
}

TEST(Livetest, WithoutNetworkEveryItemFails) {
    // Refused, not timed out: the lines say it could not connect; the pauses are recorded, not slept.
    netsim::RefusedNetwork refused;
    LiveRun run = run_livetest();
    // 51 items fail in all, and the last line states that count.
    EXPECT_EQ(run.failed, 51u) << run.text();
    EXPECT_EQ(run.lines.back(), "51 項失敗");
    EXPECT_EQ(run.lines[0], "[X ] BitoPro 報價：連不上伺服器");
    EXPECT_EQ(run.lines[1], "[X ] 幣安公開報價：連不上伺服器（行情表會改用 BitoPro 台幣價換算）");
    EXPECT_EQ(run.lines[2],
              "      24h 漲跌：BTC=缺 ETH=缺 USDT=缺 USDC=缺 BNB=缺 POL=缺 TRX=缺 XRP=缺 LTC=缺 DOGE=缺 APE=缺 "
              "BITO=缺 SHIB=缺 TON=缺 XAUT=缺 ");
    EXPECT_EQ(run.lines[3], "[X ] ETH／BTC 24h 漲跌讀不到");
    // USDT is priced at 1 without any service.
    EXPECT_EQ(run.lines[4],
              "      對 USDT：BTC=缺 ETH=缺 USDT=1() USDC=缺 BNB=缺 POL=缺 TRX=缺 XRP=缺 LTC=缺 DOGE=缺 APE=缺 "
              "BITO=缺 SHIB=缺 TON=缺 XAUT=缺 ");
    EXPECT_EQ(run.lines[5], "[X ] ETH／BTC 算不出來");
    EXPECT_EQ(run.lines[6], "[X ] 比特幣 1A1zP1eP5Q…：連不上伺服器");
    // Nine transaction items, each failing; the Litecoin address starting with "3" has a balance
    // item but no transaction item.
    EXPECT_EQ(run.count_prefix("[X ] 交易明細 "), 9u);
    EXPECT_EQ(run.count_prefix("[X ] 交易明細 萊特幣 3"), 0u);  // the "3…" Litecoin pair has no transaction item
    EXPECT_EQ(run.count_prefix("[OK]"), 0u);
    // The whole-program run's expectations are worked out the same way.
    const selftest::LivetestTally tally = selftest::livetest_tally_without_network();
    EXPECT_EQ(tally.failed, run.failed);
    EXPECT_EQ(tally.x_lines, run.count_prefix("[X ]"));
    // Pauses: 0.4 s after each balance, 1.5 s after TRON's transactions, 0.5 s after the others'.
    std::size_t p400 = 0, p500 = 0, p1500 = 0;
    for (auto d : run.sleeps) {
        p400 += d == std::chrono::milliseconds(400);
        p500 += d == std::chrono::milliseconds(500);
        p1500 += d == std::chrono::milliseconds(1500);
    }
    // At least rather than exact counts: the numbers are only lower bounds on how many balance and
    // transaction items pause.
    EXPECT_GE(p400, 10u);
    EXPECT_GE(p500, 8u);
    EXPECT_GE(p1500, 1u);
}

TEST(Livetest, ReportLinesAgainstTheOfflineServices) {
    // The offline service replies come from the "live" fixtures; net.ok() is false when they could
    // not be loaded.
    netsim::Server net(netsim::fixtures("live"));
    ASSERT_TRUE(net.ok()) << net.error();
    LiveRun run = run_livetest();
    EXPECT_TRUE(run.has("[OK] BitoPro 報價 18 組")) << run.text();
    EXPECT_EQ(run.lines[1], "      btc_twd = 3100000");
    EXPECT_TRUE(run.has("      shib_twd = 0.00075"));
    EXPECT_EQ(run.count_prefix("      "), 15u + 2u + 1u);  // pairs, the two piece lines, one example
    EXPECT_TRUE(run.has("[OK] 幣安公開報價 13 組、24 小時漲跌 13 組"));
    EXPECT_TRUE(run.has("[OK] ETH／BTC 24h -1.90%"));
    EXPECT_TRUE(run.has("[OK] ETH／BTC = 0.03544（BitoPro）"));
    EXPECT_TRUE(run.has("[OK] 比特幣 bc1qar0srr…：50 BTC (未確認 0.0015)"));
    EXPECT_TRUE(run.has("[OK] 波場 TRON TWd4WrZ9wn…：123,456.789012 TRX\u30005,000 USDT"));
    EXPECT_TRUE(run.has("[OK] 萊特幣 3J98t1WpEZ…：0 LTC"));
    EXPECT_TRUE(run.has("[OK] 交易明細 比特幣 bc1qar0srr…：0 筆，可疑 0 筆\u3000"));
    EXPECT_EQ(run.count_prefix("[OK] 交易明細 "), 9u);
    EXPECT_EQ(run.failed, 0u);
    EXPECT_EQ(run.lines.back(), "連網查詢全部成功");
    EXPECT_EQ(run.count_prefix("      例：零元代幣轉帳"), 1u);
    bool usdt_piece = false;
    for (const auto& l : run.lines) usdt_piece = usdt_piece || l.find(" USDT=1() ") != std::string::npos;
    EXPECT_TRUE(usdt_piece);
}

TEST(Livetest, MissingBitoProPairsCountOnce) {
    // The reply lacks "bito_twd" and "xaut_twd".
    json data = json::array();
    for (const char* p : {"btc_twd", "eth_twd", "usdt_twd", "usdc_twd", "bnb_twd", "pol_twd", "trx_twd", "ltc_twd",
                          "doge_twd", "xrp_twd", "ape_twd", "shib_twd", "ton_twd", "eth_btc"})
        data.push_back({{"pair", p}, {"lastPrice", "2"}, {"priceChange24hr", "1"}});
    // The same fixtures, but with the BitoPro tickers reply replaced by the 14 pairs built above.
    netsim::Server net({netsim::fixtures("live")},
                       json::array({{{"host", "api.bitopro.com"}, {"path", "/v3/tickers"}, {"body", {{"data", data}}}}}));
    ASSERT_TRUE(net.ok()) << net.error();
    LiveRun run = run_livetest();
    // The missing pairs appear in one line, quoted and in a fixed order, after the count of pairs
    // found.
    EXPECT_EQ(run.lines[0], R"([X ] BitoPro 報價 14 組，缺 ["bito_twd", "xaut_twd"])") << run.text();
    EXPECT_EQ(run.lines[1], "      btc_twd = 2");
    EXPECT_EQ(run.count_prefix("      "), 13u + 2u + 1u);  // eth_btc is not a required pair
    // One failure for the line however many pairs are missing; BITO and XAUT then have neither a
    // 24-hour change nor a USDT price (Binance lists neither): four more.
    EXPECT_EQ(run.failed, 5u) << run.text();
    EXPECT_TRUE(run.has("[OK] ETH／BTC 24h +1.00%"));
    EXPECT_TRUE(run.has("[OK] ETH／BTC = 2（BitoPro）"));
}

TEST(Livetest, MissingPairsAreNamedInTheirOrder) {
    // A reply with only eth_btc leaves all 15 required pairs missing, named in the required order.
    json data = json::array({{{"pair", "eth_btc"}, {"lastPrice", "0.03"}}});
    netsim::Server net({netsim::fixtures("live")},
                       json::array({{{"host", "api.bitopro.com"}, {"path", "/v3/tickers"}, {"body", {{"data", data}}}}}));
    ASSERT_TRUE(net.ok()) << net.error();
    LiveRun run = run_livetest();
    EXPECT_EQ(run.lines[0],
              R"([X ] BitoPro 報價 1 組，缺 ["btc_twd", "eth_twd", "usdt_twd", "usdc_twd", "bnb_twd", "pol_twd", )"
              R"("trx_twd", "ltc_twd", "doge_twd", "xrp_twd", "ape_twd", "bito_twd", "shib_twd", "ton_twd", "xaut_twd"])")
        << run.text();
}

TEST(Livetest, PlainNumbers) {
    // plain_number never writes an exponent. 2.331e-05 becomes "0.00002331" and 1e21 is written
    // out in full. The digits are the shortest that still read back to the same double, as 0.1 +
    // 0.2 shows.
    EXPECT_EQ(selftest::plain_number(3100000), "3100000");
    EXPECT_EQ(selftest::plain_number(0.00075), "0.00075");
    EXPECT_EQ(selftest::plain_number(2.331e-05), "0.00002331");
    EXPECT_EQ(selftest::plain_number(1e21), "1000000000000000000000");
    EXPECT_EQ(selftest::plain_number(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(selftest::plain_number(-2.5), "-2.5");
    EXPECT_EQ(selftest::plain_number(0), "0");
}

}  // namespace
