/*
 * Fetches ticker replies from both exchanges, reads last prices and 24-hour statistics out of the
 * JSON, and answers per-coin USDT price, ETH/BTC and change lookups labelled with their source.
 * Each fetch hands the reply body to its read function. Last prices go through the strict
 * read_quote; statistics go through the looser read_price. Any key that appears more than once in
 * a reply is dropped entirely. The lookups try the resulting maps in a fixed order, then fall back
 * to prices derived through NT$ or USDT.
 */
#include "chains/prices_feed.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "base/ascii.h"
#include "base/json_member.h"
#include "chains/chain.h"
#include "net/hosts.h"
#include "net/http.h"

namespace chains {
namespace {

using base::member;
using nlohmann::json;

// Optional sign, digits with at most one point (at least one digit), optional exponent.
bool is_decimal_float(std::string_view s) {
    // Digits on both sides of the point are counted together, so ".5" and "5." pass while "."
    // alone fails. An exponent, when present, needs at least one digit of its own, so "1e" fails.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && base::is_ascii_digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && base::is_ascii_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp_digits = 0;
        while (i < s.size() && base::is_ascii_digit(s[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == s.size();
}

// Digits with at most one point, at least one digit; nothing else.
bool is_plain_decimal(std::string_view s) {
    std::size_t digits = 0, points = 0;
    for (char c : s) {
        if (base::is_ascii_digit(c)) ++digits;
        else if (c == '.') ++points;
        else return false;
    }
    // A sign or exponent fails inside the loop. "1.2.3" fails on the point count and "." fails on
    // the digit count.
    return digits > 0 && points <= 1;
}

// How many times each text stands under `key` in the objects of `list`.
std::map<std::string, int, std::less<>> text_counts(const json& list, const char* key) {
    std::map<std::string, int, std::less<>> counts;
    for (const json& el : list)
        if (const json* v = member(el, key); v && v->is_string()) ++counts[v->get<std::string>()];
    return counts;
}

template <class Map>
const typename Map::mapped_type* find(const Map& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<double> read_price(const json* v) {
    if (!v) return std::nullopt;
    if (v->is_number()) {
        const double d = v->get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    if (!v->is_string()) return std::nullopt;
    std::string_view s = v->get_ref<const std::string&>();
    while (!s.empty() && base::is_ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && base::is_ascii_space(s.back())) s.remove_suffix(1);
    // The trimmed text must be wholly a decimal float. A leading '+' is then dropped because
    // from_chars does not accept one.
    if (!is_decimal_float(s)) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    double out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // A conversion error, such as an out-of-range value, and any unconsumed characters both mean
    // no price.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return out;
}

std::optional<double> read_quote(const json* v) {
    if (!v) return std::nullopt;
    double out = 0;
    if (v->is_number()) {
        out = v->get<double>();
    } else {
        const std::string* text = v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
        if (!text || !is_plain_decimal(*text)) return std::nullopt;
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), out);
        if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    }
    // Zero, negative and non-finite values are refused whichever path produced them; !(out > 0)
    // also catches NaN.
    if (!std::isfinite(out) || !(out > 0)) return std::nullopt;
    return out;
}

BitoProTickers read_bitopro_tickers(const json& reply) {
    BitoProTickers out;
    const json* data = member(reply, "data");
    if (!data || !data->is_array()) {
        out.error = "報價格式看不懂";
        return out;
    }
    // A pair quoted twice has no one price: neither is taken.
    const auto pair_counts = text_counts(*data, "pair");
    for (const json& el : *data) {
        if (!el.is_object()) continue;
        const json* pair_v = member(el, "pair");
        if (!pair_v || !pair_v->is_string()) continue;
        auto price = read_quote(member(el, "lastPrice"));
        if (!price) continue;
        const std::string& pair = pair_v->get_ref<const std::string&>();
        // Any element reaching here has a string pair, so text_counts counted it and the find
        // cannot return end.
        if (pair_counts.find(pair)->second > 1) continue;
        const bool counts = pair.size() >= 4 &&
                            (pair.ends_with("_twd") || (pair.ends_with("_usdt") && pair.size() > 4) ||
                             pair.ends_with("_btc"));
        if (!counts) continue;
        out.prices.emplace_back(pair, *price);
        // Statistics are stored only when the 24-hour change reads. A missing high or low becomes
        // 0 instead of dropping the entry.
        if (auto change = read_price(member(el, "priceChange24hr"))) {
            QuoteStats st;
            st.change = *change;
            st.high = read_price(member(el, "high24hr")).value_or(0);
            st.low = read_price(member(el, "low24hr")).value_or(0);
            out.stats[pair] = st;
        }
    }
    return out;
}

BitoProTickers fetch_bitopro_tickers() {
    auto reply = net::request_json("GET", net::service_url(net::Service::BitoPro, "/v3/tickers"));
    // A request failure keeps the request's error text and leaves the prices empty.
    if (!reply.ok()) {
        BitoProTickers out;
        out.error = std::move(reply.error);
        return out;
    }
    return read_bitopro_tickers(reply.value);
}

BitoProPrices fetch_bitopro_prices() {
    auto t = fetch_bitopro_tickers();
    BitoProPrices out;
    // Statistics are discarded here; only the price list and the error carry over, and confirmed
    // stays empty.
    out.prices = std::move(t.prices);
    out.error = std::move(t.error);
    return out;
}

std::optional<BinanceTickers> read_binance_tickers(const json& reply) {
    if (!reply.is_array()) return std::nullopt;
    std::vector<std::string> wanted;
    // The wanted symbols are each market coin paired with USDT, skipping USDT itself, plus ETHBTC.
    // Every other symbol in the reply is ignored.
    for (std::string_view coin : MARKET_COINS)
        if (coin != "USDT") wanted.push_back(std::string(coin) + "USDT");
    wanted.push_back("ETHBTC");

    BinanceTickers out;
    // A symbol quoted twice has no one price: neither is taken.
    const auto symbol_counts = text_counts(reply, "symbol");
    for (const json& el : reply) {
        const json* sym_v = member(el, "symbol");
        if (!sym_v || !sym_v->is_string()) continue;
        const std::string& sym = sym_v->get_ref<const std::string&>();
        bool is_wanted = false;
        for (const auto& w : wanted)
            if (w == sym) {
                is_wanted = true;
                break;
            }
        if (!is_wanted || symbol_counts.find(sym)->second > 1) continue;
        auto last = read_quote(member(el, "lastPrice"));
        auto open = read_price(member(el, "openPrice"));
        // An entry needs both a readable open price and a valid last price before its last price
        // is stored.
        if (!open) continue;
        if (!last) continue;
        out.prices[sym] = *last;
        if (*open > 0) {
            QuoteStats st;
            // Change is measured from open to last: open 100 and last 110 give 10 percent. An open
            // at or below zero stores no statistics, so there is never a division by it.
            st.change = (*last - *open) / *open * 100.0;
            st.high = read_price(member(el, "highPrice")).value_or(0);
            st.low = read_price(member(el, "lowPrice")).value_or(0);
            out.stats[sym] = st;
        }
    }
    return out;
}

BinanceTickers fetch_binance_tickers() {
    constexpr std::string_view path = "/api/v3/ticker/24hr?type=MINI";
    auto main_reply = net::request_json("GET", net::service_url(net::Service::BinanceMain, path));
    // A failed request and a non-array reply from the main base both fall through to the mirror.
    if (main_reply.ok())
        if (auto t = read_binance_tickers(main_reply.value)) return std::move(*t);

    BinanceTickers out;
    auto mirror = net::request_json("GET", net::service_url(net::Service::BinanceMirror, path));
    if (!mirror.ok()) {
        out.error = std::move(mirror.error);
        return out;
    }
    if (auto t = read_binance_tickers(mirror.value)) return std::move(*t);
    out.error = "幣安報價格式看不懂";
    return out;
}

std::optional<SourcedStats> change_24h_source(std::string_view symbol, const QuoteStatsMap& bitopro,
                                              const QuoteStatsMap& binance) {
    // Symbols are mapped through priced_as first, just as twd_price_key does.
    symbol = priced_as(symbol);
    if (symbol == "USDT") {
        if (auto* s = find(bitopro, "usdt_twd")) return SourcedStats{*s, SOURCE_BITOPRO_TWD};
        return std::nullopt;
    }
    const std::string low = base::ascii_lower(symbol);
    // Order of preference: the first exchange's USDT pair, then the second exchange's USDT symbol,
    // then the first exchange's NT$ pair.
    if (auto* s = find(bitopro, low + "_usdt")) return SourcedStats{*s, SOURCE_BITOPRO};
    if (auto* s = find(binance, std::string(symbol) + "USDT")) return SourcedStats{*s, SOURCE_BINANCE};
    if (auto* s = find(bitopro, low + "_twd")) return SourcedStats{*s, SOURCE_BITOPRO_TWD};
    return std::nullopt;
}

std::optional<SourcedPrice> usdt_quote(std::string_view symbol, const PriceMap& bitopro, const PriceMap& binance) {
    symbol = priced_as(symbol);
    if (symbol == "USDT") return SourcedPrice{1.0, ""};
    const std::string low = base::ascii_lower(symbol);
    if (auto* p = find(bitopro, low + "_usdt")) return SourcedPrice{*p, SOURCE_BITOPRO};
    if (auto* p = find(binance, std::string(symbol) + "USDT")) return SourcedPrice{*p, SOURCE_BINANCE};
    auto* twd = find(bitopro, low + "_twd");
    auto* usdt_twd = find(bitopro, "usdt_twd");
    // Last resort, converting through NT$: a coin at 3200 NT$ with USDT at 32 NT$ gives 100 USDT.
    if (twd && usdt_twd) return SourcedPrice{*twd / *usdt_twd, SOURCE_FROM_TWD};
    return std::nullopt;
}

std::optional<SourcedPrice> eth_btc_quote(const PriceMap& bitopro, const PriceMap& binance) {
    if (auto* p = find(bitopro, "eth_btc")) return SourcedPrice{*p, SOURCE_BITOPRO};
    if (auto* p = find(binance, "ETHBTC")) return SourcedPrice{*p, SOURCE_BINANCE};
    auto eth = usdt_quote("ETH", bitopro, binance);
    auto btc = usdt_quote("BTC", bitopro, binance);
    // Without a direct ETH/BTC quote, the ratio is derived from both USDT prices, e.g. 3000 /
    // 60000 = 0.05. Each of those prices may come from a different source.
    if (eth && btc) return SourcedPrice{eth->price / btc->price, SOURCE_FROM_USDT};
    return std::nullopt;
}

std::optional<QuoteStats> eth_btc_stats(const QuoteStatsMap& bitopro, const QuoteStatsMap& binance) {
    // Statistics have no derived fallback; only a direct quote from either exchange counts.
    if (auto* s = find(bitopro, "eth_btc")) return *s;
    if (auto* s = find(binance, "ETHBTC")) return *s;
    return std::nullopt;
}

}  // namespace chains
