// Market-table price lookups and transaction parsing.
#include <cmath>
#include <string>
#include <vector>

#include "chains/chain.h"
#include "chains/prices.h"
#include "chains/prices_feed.h"
#include "selftest/blocks.h"
#include "selftest/samples.h"
#include "txscan/rules.h"
#include "txscan/tron_xrp.h"
#include "txscan/utxo.h"

namespace selftest {

namespace {

// True only when the quote is present and both its price and its source label equal the expected
// ones; prices are compared exactly, so the expected values are the same literals the maps hold.
template <class Quote>
bool quote_is(const Quote& q, double price, const char* label) {
    if (!q) return false;
    const auto& [p, l] = *q;
    return p == price && l == label;
}

// Unlike quote_is, only the change percentage is compared; the source label is ignored.
template <class Source>
bool change_is(const Source& s, double change) {
    if (!s) return false;
    const auto& [stats, label] = *s;
    return stats.change == change;
}

// Stats whose only set field is the 24-hour change; every other field keeps its default.
chains::QuoteStats change_of(double pct) {
    chains::QuoteStats s;
    s.change = pct;
    return s;
}

}  // namespace

// The expected labels show that the first map of each pair is read as BitoPro and the second as
// 幣安. p1 also holds eth_twd 96000, which at usdt_twd 32 converts to 3000 as well, so for ETH only
// the label 幣安 tells the sources apart.
void check_prices(CheckList& out) {
    const chains::PriceMap p1 = {{"btc_usdt", 90000}, {"usdt_twd", 32}, {"bito_twd", 3.2}, {"eth_twd", 96000}};
    const chains::PriceMap p2 = {{"ETHUSDT", 3000}, {"ETHBTC", 0.0333}};
    const chains::PriceMap p3 = {{"usdc_usdt", 1}};
    const chains::QuoteStatsMap s1 = {{"btc_usdt", change_of(2)},
                                      {"btc_twd", change_of(9)},
                                      {"usdt_twd", change_of(0.1)},
                                      {"bito_twd", change_of(-3)}};
    const chains::QuoteStatsMap s2 = {
        {"BTCUSDT", change_of(5)}, {"ETHUSDT", change_of(-1.5)}, {"ETHBTC", change_of(0.7)}};

    add_check(out, quote_is(chains::usdt_quote("BTC", p1, p2), 90000, "BitoPro"),
              "行情：BitoPro 有 USDT 交易對就用它");
    add_check(out, quote_is(chains::usdt_quote("ETH", p1, p2), 3000, "幣安"), "行情：BitoPro 沒有就用幣安");
    {
        // BITO has no USDT pair in either map, so the quote is bito_twd 3.2 divided by usdt_twd
        // 32, which is 0.1; the tolerance allows for rounding in that division.
        auto q = chains::usdt_quote("BITO", p1, p2);
        bool ok = false;
        if (q) {
            const auto& [p, l] = *q;
            ok = std::fabs(p - 0.1) < 0.000000001 && l == "台幣價換算";
        }
        add_check(out, ok, "行情：兩邊都沒有就用台幣價換算");
    }
    add_check(out, quote_is(chains::eth_btc_quote(p1, p2), 0.0333, "幣安"), "行情：ETH／BTC");
    {
        // BTC is in both maps, as btc_usdt 2, btc_twd 9 and BTCUSDT 5; expecting 2 puts the first
        // map's USDT pair ahead of both the TWD pair and the second map.
        auto s = chains::change_24h_source("BTC", s1, s2);
        bool ok = false;
        if (s) {
            const auto& [stats, label] = *s;
            ok = stats.change == 2 && label == "BitoPro";
        }
        add_check(out, ok, "24h 漲跌：BitoPro 對 USDT 優先");
    }
    {
        auto s = chains::change_24h_source("ETH", s1, s2);
        bool ok = false;
        if (s) {
            const auto& [stats, label] = *s;
            ok = stats.change == -1.5 && label == "幣安";
        }
        add_check(out, ok, "24h 漲跌：BitoPro 沒有用幣安");
    }
    // BITO has only bito_twd −3 and USDT only usdt_twd 0.1, so both fall back to their TWD pair.
    add_check(out,
              change_is(chains::change_24h_source("BITO", s1, s2), -3) &&
                  change_is(chains::change_24h_source("USDT", s1, s2), 0.1),
              "24h 漲跌：再沒有看對台幣；USDT 看對台幣");
    {
        // XRP is in neither stats map, so it gets no source at all; the ETH/BTC stats come from
        // ETHBTC 0.7 in the second map.
        auto ethbtc = chains::eth_btc_stats(s1, s2);
        add_check(out,
                  !chains::change_24h_source("XRP", s1, s2).has_value() && ethbtc && ethbtc->change == 0.7,
                  "24h 漲跌：都沒有就空白；ETH／BTC");
    }
    // p3 holds only usdc_usdt, so a quote for USDC.e can only come from that pair.
    add_check(out, quote_is(chains::usdt_quote("USDC.e", p3, p2), 1, "BitoPro"), "行情：USDC.e 算 USDC");
}

void check_transactions(CheckList& out) {
    // Six decimal places: "1.5" gives 1500000, and "0.0000001", one place beyond six, gives 0.
    add_check(out,
              txscan::parse_decimal_micros("1.5") == 1500000 && txscan::parse_decimal_micros("0") == 0 &&
                  txscan::parse_decimal_micros("0.0000001") == 0,
              "十進位文字轉原始單位");
    {
        // Incoming: the only input is foreign, so from is that input and the amount is the 600
        // paid to the own address, not the 900 of all outputs.
        txscan::TxRecord t = txscan::utxo_tx_record("bc1qme", chains::Chain::Btc, "x", 0, false,
                                                    {{"bc1qother", 1000}},
                                                    {{"bc1qme", 600}, {"bc1qchange", 300}});
        add_check(out, t.to == "bc1qme" && t.from == "bc1qother" && t.amount == 600,
                  "UTXO 轉入：金額＝給自己的輸出");
    }
    {
        // Outgoing: the own address pays 1000 and gets 250 back, so the amount is 1000 − 250 =
        // 750, the 700 sent plus a fee of 50.
        txscan::TxRecord t = txscan::utxo_tx_record("bc1qme", chains::Chain::Btc, "x", 0, false,
                                                    {{"bc1qme", 1000}}, {{"bc1qdest", 700}, {"bc1qme", 250}});
        add_check(out, t.from == "bc1qme" && t.to == "bc1qdest" && t.amount == 750,
                  "UTXO 轉出：金額＝付出－找零（含手續費）");
    }
    // The 0x pair differs only in letter case and must match; the TRON and BTC samples are
    // compared with case-changed copies of themselves and must not.
    add_check(out,
              txscan::same_address("0xAbCdEf0123456789abcdef0123456789ABCDEF01",
                                   "0xabcdef0123456789ABCDEF0123456789abcdef01") &&
                  !txscan::same_address(kTronSample, "tWD4wRz9WN84F5X1HzHl4dhVK738NS5JWB") &&
                  !txscan::same_address(kBtcSample, "BC1QAR0SRRR7XFKVY5L643LYDNW9RE59GTZZWF5MDQ"),
              "0x 地址不分大小寫，其他要一模一樣");
    {
        bool ok = false;
        // Rows without a contract are skipped; the first row whose contract matches decides, and
        // the check fails when none matches.
        for (const chains::CoinRow& row : chains::coin_rows(chains::Chain::Eth)) {
            if (!row.contract) continue;
            if (txscan::same_address(*row.contract, "0xdac17f958d2ee523a2206206994597c13d831ec7")) {
                ok = row.symbol == "USDT";
                break;
            }
        }
        add_check(out, ok, "認得正牌 USDT 合約（不分大小寫）");
    }
}

}  // namespace selftest
