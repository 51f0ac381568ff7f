/*
 * Runs the networked self-test and writes one report line per item through a LivetestIo.
 * run_livetest_with runs four blocks in a fixed order: BitoPro prices, the market table's figures,
 * balances of the sample addresses, and their recent transactions. All four share a Report that
 * holds the io and a failure count; the count is returned and summed up on the last line.
 * run_livetest wires the io to standard output and the real sleep. livetest_tally_without_network
 * works out, without any request, the failure count and the number of "[X ]" lines that a run in
 * which every request fails gives.
 */
#include "selftest/livetest.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/utf8.h"
#include "chains/balances.h"
#include "chains/chain.h"
#include "chains/prices.h"
#include "chains/prices_feed.h"
#include "chains/texts.h"
#include "engine/suspicious.h"
#include "engine/tx_seen.h"
#include "selftest/samples.h"
#include "txscan/dispatch.h"

namespace selftest {
namespace {

using chains::Chain;
using namespace std::chrono_literals;

// The chains in the order the report names the BitoPro pairs the valuation needs.
constexpr std::array PAIR_ORDER = {Chain::Btc, Chain::Eth, Chain::Bsc,  Chain::Pol,
                                   Chain::Tron, Chain::Ltc, Chain::Doge, Chain::Xrp};
// The build stops unless is_chain_order accepts PAIR_ORDER.
static_assert(chains::is_chain_order(PAIR_ORDER), "PAIR_ORDER needs every chain once");

// "btc_twd" …: the NT$ pair of every coin the table holds.
const std::vector<std::string>& required_pairs() {
    // Built on the first call only, in the coin order coins_in_chain_order gives for PAIR_ORDER.
    // C++ makes that one-time initialisation thread-safe.
    static const std::vector<std::string> pairs = [] {
        std::vector<std::string> out;
        for (std::string_view coin : chains::coins_in_chain_order(PAIR_ORDER))
            out.push_back(chains::twd_price_key(coin));
        return out;
    }();
    return pairs;
}

struct Sample {
    const char* address;
    Chain chain;
};
// In report order; every chain needs at least one.
constexpr Sample SAMPLES[] = {
    {kLegacyBtcSample, Chain::Btc},
    {"bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", Chain::Btc},
    {kEthSample, Chain::Eth},
    {"0xF977814e90dA44bFA03b6295A0616a897441aceC", Chain::Bsc},
    {"0xF977814e90dA44bFA03b6295A0616a897441aceC", Chain::Pol},
    {"TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb", Chain::Tron},
    {"MQd1fJwqBJvwLuyhr17PhEFx1swiqDbPQS", Chain::Ltc},
    {"DH5yaieqoZN36fDVciNyRueRGvGLR3mr7L", Chain::Doge},
    {"3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", Chain::Ltc},
    {"rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh", Chain::Xrp},
};

// Evaluated at compile time, so a chain added to ALL_CHAINS without a sample stops the build.
constexpr bool every_chain_sampled() {
    for (Chain chain : chains::ALL_CHAINS) {
        bool found = false;
        for (const auto& s : SAMPLES) found = found || s.chain == chain;
        if (!found) return false;
    }
    return true;
}
static_assert(every_chain_sampled(), "the live test needs a sample address of every chain");

// Only LTC samples beginning with '3' get no transaction item. report_transactions skips them, and
// the tally counts one item for them instead of two.
constexpr bool has_transaction_item(const Sample& s) { return !(s.chain == Chain::Ltc && s.address[0] == '3'); }

// "%+.2f" always writes a sign: 1.5 gives "+1.50", and -0.004 gives "-0.00".
std::string signed2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+.2f", v);
    return buf;
}

std::string holding_text(const chains::Holding& h) {
    std::string t = chains::format_amount(h.amount, h.decimals) + " " + h.symbol;
    // The unconfirmed part is shown only when it is nonzero.
    if (h.pending != 0) t += " (未確認 " + chains::format_amount(h.pending, h.decimals) + ")";
    return t;
}

// Both success alternatives carry a txs list; every other alternative gives null.
const std::vector<txscan::TxRecord>* tx_list(const txscan::TxFetchResult& r) {
    if (auto* ok = std::get_if<txscan::Ok>(&r)) return &ok->txs;
    if (auto* okc = std::get_if<txscan::OkWithCursor>(&r)) return &okc->txs;
    return nullptr;
}

}  // namespace

// Fixed notation with the shortest digits that read back to the same double, never an exponent:
// 1e21 gives "1000000000000000000000", and 0.1 gives "0.1". A conversion error gives "0".
std::string plain_number(double v) {
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

namespace {

// The report as it is written, and the failures it counts.
struct Report {
    // This is a reference, so the LivetestIo must outlive the Report.
    const LivetestIo& io;
    std::uint32_t failed = 0;
    void line(std::string text) {
        text += '\n';
        // One write call per line, newline included.
        io.write(text);
    }
};

// BitoPro's price list and the pairs the valuation needs.
void report_bitopro_pairs(Report& report) {
    auto bito = chains::fetch_bitopro_prices();
    if (!bito.ok()) {
        report.line("[X ] BitoPro 報價：" + *bito.error);
        // A failed fetch counts one failure and ends the block, so no pair is checked.
        ++report.failed;
        return;
    }
    std::vector<std::string> missing;
    for (const std::string& want : required_pairs()) {
        bool found = false;
        for (const auto& [pair, price] : bito.prices) found = found || pair == want;
        if (!found) missing.push_back(want);
    }
    std::string suffix;
    if (!missing.empty()) {
        suffix = "，缺 [";
        // Missing pairs are written as ["a", "b"].
        for (std::size_t i = 0; i < missing.size(); ++i) suffix += (i ? ", \"" : "\"") + missing[i] + "\"";
        suffix += "]";
    }
    report.line(std::string(missing.empty() ? "[OK]" : "[X ]") + " BitoPro 報價 " + std::to_string(bito.prices.size()) +
                " 組" + suffix);
    // Required pairs are listed in the price list's order, not in required_pairs' order.
    for (const auto& [pair, price] : bito.prices) {
        bool required = false;
        for (const std::string& want : required_pairs()) required = required || pair == want;
        if (required) report.line("      " + pair + " = " + plain_number(price));
    }
    // All missing pairs together count as one failure.
    if (!missing.empty()) ++report.failed;
}

// The market table's figures from both exchanges: 24-hour changes and USDT prices of the market
// coins, and ETH/BTC. A Binance failure is reported but not counted: the table falls back on
// BitoPro.
void report_market(Report& report) {
    chains::PriceMap bito_prices;
    // This is a second BitoPro fetch. Its failure was already reported by the block before, so
    // here it only leaves bito_prices empty.
    if (auto again = chains::fetch_bitopro_prices(); again.ok())
        for (const auto& [pair, price] : again.prices) bito_prices[pair] = price;

    chains::PriceMap binance_prices;
    chains::QuoteStatsMap binance_stats;
    if (auto binance = chains::fetch_binance_tickers(); binance.ok()) {
        report.line("[OK] 幣安公開報價 " + std::to_string(binance.prices.size()) + " 組、24 小時漲跌 " +
                    std::to_string(binance.stats.size()) + " 組");
        binance_prices = std::move(binance.prices);
        binance_stats = std::move(binance.stats);
    } else {
        report.line("[X ] 幣安公開報價：" + *binance.error + "（行情表會改用 BitoPro 台幣價換算）");
    }

    chains::QuoteStatsMap bito_stats;
    // A failed ticker fetch is silent and leaves bito_stats empty.
    if (auto t = chains::fetch_bitopro_tickers(); t.ok()) bito_stats = std::move(t.stats);

    std::string pieces;
    for (std::string_view sym : chains::MARKET_COINS) {
        if (auto c = chains::change_24h_source(sym, bito_stats, binance_stats)) {
            pieces += std::string(sym) + "=" + signed2(c->stats.change) + "%(" + std::string(c->source) + ") ";
        } else {
            pieces += std::string(sym) + "=缺 ";
            // Each missing coin counts as a failure, although the line carries no "[X ]" marker.
            ++report.failed;
        }
    }
    report.line("      24h 漲跌：" + pieces);

    if (auto s = chains::eth_btc_stats(bito_stats, binance_stats)) {
        report.line("[OK] ETH／BTC 24h " + signed2(s->change) + "%");
    } else {
        report.line("[X ] ETH／BTC 24h 漲跌讀不到");
        ++report.failed;
    }

    pieces.clear();
    for (std::string_view sym : chains::MARKET_COINS) {
        if (auto q = chains::usdt_quote(sym, bito_prices, binance_prices)) {
            pieces += std::string(sym) + "=" + plain_number(q->price) + "(" + std::string(q->source) + ") ";
        } else {
            pieces += std::string(sym) + "=缺 ";
            ++report.failed;
        }
    }
    report.line("      對 USDT：" + pieces);

    if (auto q = chains::eth_btc_quote(bito_prices, binance_prices)) {
        report.line("[OK] ETH／BTC = " + plain_number(q->price) + "（" + std::string(q->source) + "）");
    } else {
        report.line("[X ] ETH／BTC 算不出來");
        ++report.failed;
    }
}

std::string sample_name(const Sample& s) {
    return std::string(chains::chain_name(s.chain)) + " " + base::utf8_head(s.address, 10) + "…：";
}

void report_balances(Report& report) {
    for (const auto& s : SAMPLES) {
        auto r = chains::fetch_balances(s.chain, s.address);
        if (r.ok()) {
            std::string text;
            // Holdings are joined by U+3000, the ideographic space.
            for (std::size_t i = 0; i < r.holdings.size(); ++i) text += (i ? "\u3000" : "") + holding_text(r.holdings[i]);
            report.line("[OK] " + sample_name(s) + text);
        } else {
            report.line("[X ] " + sample_name(s) + *r.error);
            ++report.failed;
        }
        // The pause goes through io.sleep, so a test io need not really wait.
        report.io.sleep(400ms);
    }
}

// Recent transactions and the suspicious-transaction checks, with a memory of this run only.
void report_transactions(Report& report) {
    engine::TxSeenState seen = engine::new_tx_seen_state();
    for (const auto& s : SAMPLES) {
        if (!has_transaction_item(s)) continue;
        auto r = txscan::fetch_recent_txs(s.chain, s.address, txscan::TxScanMode::FirstScan, 0, report.io.sleep);
        if (const auto* txs = tx_list(r)) {
            const store::AddressEntry entry{"", s.address, "", false};
            auto events = engine::detect_suspicious_txs(entry, s.chain, *txs, seen, true, {entry}, std::time(nullptr));
            std::string newest;
            if (!txs->empty()) {
                // The first record is the one shown as the newest; an empty list leaves newest
                // empty.
                const auto& t = txs->front();
                newest = "最新：" + chains::local_time_text(t.time) + " " +
                         chains::format_amount(base::saturate_to_i128(t.amount), t.decimals) + " " + t.symbol + " " +
                         base::utf8_head(t.from, 8) + "…→" + base::utf8_head(t.to, 8) + "…";
            }
            report.line("[OK] 交易明細 " + sample_name(s) + std::to_string(txs->size()) + " 筆，可疑 " +
                        std::to_string(events.size()) + " 筆\u3000" + newest);
            // Only the first event's note is shown, cut to 120 characters by utf8_head.
            if (!events.empty()) report.line("      例：" + base::utf8_head(events.front().note, 120));
        } else {
            report.line("[X ] 交易明細 " + sample_name(s) + std::get<txscan::Err>(r).text);
            ++report.failed;
        }
        // The per-chain pause follows every scanned sample, failed or not.
        report.io.sleep(chains::chain_row(s.chain).after_live_tx_scan);
    }
}

}  // namespace

std::uint32_t run_livetest_with(const LivetestIo& io) {
    Report report{io};
    report_bitopro_pairs(report);
    report_market(report);
    report_balances(report);
    report_transactions(report);
    // The last line is a success text only when nothing failed.
    report.line(report.failed == 0 ? std::string("連網查詢全部成功") : std::to_string(report.failed) + " 項失敗");
    return report.failed;
}

LivetestTally livetest_tally_without_network() {
    const chains::PriceMap no_prices;
    const chains::QuoteStatsMap no_stats;
    // BitoPro's price list, and Binance's, whose failure is shown but not counted.
    LivetestTally tally{.failed = 1, .x_lines = 2};
    // The pieces of the market coins' two lines, each a failure of its own.
    for (std::string_view sym : chains::MARKET_COINS) {
        // Each market coin whose figure cannot be found in empty maps adds one failure but, as in
        // report_market, no "[X ]" line.
        tally.failed += chains::change_24h_source(sym, no_stats, no_stats) ? 0 : 1;
        tally.failed += chains::usdt_quote(sym, no_prices, no_prices) ? 0 : 1;
    }
    // ETH/BTC's 24-hour change and its rate: a line each.
    const std::uint32_t eth_btc = (chains::eth_btc_stats(no_stats, no_stats) ? 0 : 1) +
                                  (chains::eth_btc_quote(no_prices, no_prices) ? 0 : 1);
    tally.failed += eth_btc;
    tally.x_lines += eth_btc;
    for (const auto& s : SAMPLES) {
        // Every sample's balance line fails, and one with a transaction item fails that line too:
        // two items against one.
        const std::uint32_t items = has_transaction_item(s) ? 2 : 1;
        tally.failed += items;
        tally.x_lines += items;
    }
    return tally;
}

std::uint32_t run_livetest() {
    LivetestIo io;
    io.write = [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushing after each write makes each line appear as it is written, even when standard
        // output is a pipe.
        std::fflush(stdout);
    };
    io.sleep = txscan::real_sleep;
    return run_livetest_with(io);
}

}  // namespace selftest
