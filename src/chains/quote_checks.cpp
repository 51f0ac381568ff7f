/*
 * Cross-checks the first exchange's quotes against the second exchange and against earlier
 * readings. check_against_other_exchange builds a comparable price for each pair, using an
 * NT$-per-USDT rate implied by coins both sides quote. It drops pairs that disagree, along with
 * their statistics, and returns the pairs that agree. keep_plausible then merges a reply into the
 * last good prices, accepting only confirmed pairs or pairs that stay close to an earlier reading.
 */
#include "chains/quote_checks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "base/ascii.h"

namespace chains {
namespace {

std::optional<double> find(const PriceMap& m, const std::string& key) {
    auto it = m.find(key);
    if (it == m.end() || !(it->second > 0) || !std::isfinite(it->second)) return std::nullopt;
    return it->second;
}

// The coin of a BitoPro pair ending in `suffix`, upper-cased as Binance writes it; empty for
// another pair.
std::string coin_of(std::string_view pair, std::string_view suffix) {
    if (pair.size() <= suffix.size() || !pair.ends_with(suffix)) return {};
    return base::ascii_upper(pair.substr(0, pair.size() - suffix.size()));
}

// NT$ per USDT as the two exchanges' quotes of the same coins imply it: the middle one (the
// lower of two middles) when three or more coins give one, so that one broken quote on either
// side moves it not.
std::optional<double> implied_usdt_twd(const PriceList& bitopro, const PriceMap& binance) {
    std::vector<double> implied;
    for (const auto& [pair, price] : bitopro) {
        const std::string coin = coin_of(pair, "_twd");
        if (coin.empty() || coin == "USDT" || !(price > 0)) continue;
        if (auto usdt = find(binance, coin + "USDT")) implied.push_back(price / *usdt);
    }
    // Fewer than three coins imply no rate. With four coins, index (4 - 1) / 2 = 1 picks the
    // second smallest.
    if (implied.size() < 3) return std::nullopt;
    auto middle = implied.begin() + static_cast<std::ptrdiff_t>((implied.size() - 1) / 2);
    std::nth_element(implied.begin(), middle, implied.end());
    return *middle;
}

}  // namespace

bool quotes_agree(double a, double b, double factor) {
    if (!(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b)) return false;
    const double ratio = a / b;
    // The bound is symmetric: with factor 2, a = 3 and b = 2 give a ratio of 1.5 and agree, while
    // a = 5 and b = 2 give 2.5 and do not.
    return ratio <= factor && ratio >= 1.0 / factor;
}

std::vector<std::string> check_against_other_exchange(PriceList& bitopro, QuoteStatsMap& bitopro_stats,
                                                      const PriceMap& binance) {
    const std::optional<double> implied = implied_usdt_twd(bitopro, binance);
    std::optional<double> usdt_twd = implied;
    // The exchange's own usdt_twd price serves only as a fallback rate, so NT$ pairs can still be
    // checked when too few coins overlap.
    if (!usdt_twd)
        for (const auto& [pair, price] : bitopro)
            if (pair == "usdt_twd" && price > 0) usdt_twd = price;

    std::vector<std::string> confirmed;
    std::vector<std::string> refused;
    for (const auto& [pair, price] : bitopro) {
        std::optional<double> other;
        if (pair == "usdt_twd") {
            // usdt_twd is compared only with the implied rate, not with its own price, and goes
            // unchecked when no rate was implied.
            other = implied;
        } else if (std::string coin = coin_of(pair, "_twd"); !coin.empty()) {
            if (auto usdt = find(binance, coin + "USDT"); usdt && usdt_twd) other = *usdt * *usdt_twd;
        } else if (std::string coin = coin_of(pair, "_usdt"); !coin.empty()) {
            other = find(binance, coin + "USDT");
        } else if (std::string coin = coin_of(pair, "_btc"); !coin.empty()) {
            if (coin == "ETH") other = find(binance, "ETHBTC");
            auto usdt = find(binance, coin + "USDT");
            auto btc = find(binance, "BTCUSDT");
            if (!other && usdt && btc) other = *usdt / *btc;
        }
        // A pair with no comparable price is neither confirmed nor refused, and it stays in the
        // list.
        if (!other) continue;
        (quotes_agree(price, *other, EXCHANGES_FACTOR) ? confirmed : refused).push_back(pair);
    }
    const std::set<std::string_view> gone(refused.begin(), refused.end());
    std::erase_if(bitopro, [&](const auto& quote) { return gone.contains(quote.first); });
    for (const std::string& pair : refused) bitopro_stats.erase(pair);
    return confirmed;
}

PriceMap keep_plausible(const PriceMap& last_good, PriceMap& unvouched, const PriceList& reply,
                        const std::vector<std::string>& confirmed) {
    std::map<std::string_view, int> times;
    for (const auto& quote : reply) ++times[quote.first];
    const std::set<std::string_view> vouched_for(confirmed.begin(), confirmed.end());
    const auto agrees_with = [](const PriceMap& earlier, const std::string& pair, double price) {
        auto it = earlier.find(pair);
        return it != earlier.end() && quotes_agree(price, it->second, MOVE_FACTOR);
    };
    // Starting from last_good keeps earlier prices for pairs that are missing from this reply or
    // not accepted in it.
    PriceMap out = last_good;
    PriceMap still_unvouched;
    for (const auto& [pair, price] : reply) {
        if (times[pair] > 1 || !(price > 0) || !std::isfinite(price)) continue;
        // A pair is taken when it is confirmed, or when it is within MOVE_FACTOR of the last good
        // price or of the price held back last time. So an unconfirmed new price is accepted once
        // the next reading agrees with it.
        if (vouched_for.contains(pair) || agrees_with(last_good, pair, price) || agrees_with(unvouched, pair, price)) {
            out[pair] = price;
        } else {
            still_unvouched[pair] = price;
        }
    }
    unvouched = std::move(still_unvouched);
    return out;
}

}  // namespace chains
