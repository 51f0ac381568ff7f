// The two exchange ticker feeds (BitoPro: TWD, USDT and BTC pairs; Binance: USDT pairs and ETH/BTC)
// and the small lookups that answer one coin's USDT price, ETH/BTC and 24-hour change together
// with the label of the source they came from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "chains/prices.h"

namespace chains {

// Source labels shown beside a quote.
inline constexpr std::string_view SOURCE_BITOPRO = "BitoPro";
inline constexpr std::string_view SOURCE_BINANCE = "幣安";
inline constexpr std::string_view SOURCE_BITOPRO_TWD = "BitoPro 對台幣";
inline constexpr std::string_view SOURCE_FROM_TWD = "台幣價換算";
inline constexpr std::string_view SOURCE_FROM_USDT = "USDT 價換算";

// (pair text, last price) in the reply's order.
using PriceList = std::vector<std::pair<std::string, double>>;

struct BitoProTickers {
    PriceList prices;
    QuoteStatsMap stats;
    std::optional<std::string> error;
    bool ok() const { return !error.has_value(); }
};

struct BitoProPrices {
    PriceList prices;
    std::optional<std::string> error;
    // The pairs the other exchange's quotes agree with (check_against_other_exchange).
    std::vector<std::string> confirmed;
    bool ok() const { return !error.has_value(); }
};

struct BinanceTickers {
    PriceMap prices;
    QuoteStatsMap stats;
    std::optional<std::string> error;
    bool ok() const { return !error.has_value(); }
};

BitoProTickers fetch_bitopro_tickers();
BitoProPrices fetch_bitopro_prices();
// Main base first; when it fails in any way, the data-only mirror, whose outcome is final.
BinanceTickers fetch_binance_tickers();

// The reply-reading halves of the fetches, for replies already turned into JSON.
BitoProTickers read_bitopro_tickers(const nlohmann::json& reply);
// None when the reply is not an array.
std::optional<BinanceTickers> read_binance_tickers(const nlohmann::json& reply);

// A JSON number, or a text that is wholly a decimal floating-point number once trimmed.
std::optional<double> read_price(const nlohmann::json* v);
// A last price: a finite JSON number above zero, or a text that is plainly a decimal above zero
// (digits with at most one point: no sign, exponent or space). Anything else is no quote.
std::optional<double> read_quote(const nlohmann::json* v);

struct SourcedStats {
    QuoteStats stats;
    std::string_view source;
};
struct SourcedPrice {
    double price = 0;
    std::string_view source;  // empty for USDT's own USDT price
};

std::optional<SourcedStats> change_24h_source(std::string_view symbol, const QuoteStatsMap& bitopro,
                                              const QuoteStatsMap& binance);
std::optional<SourcedPrice> usdt_quote(std::string_view symbol, const PriceMap& bitopro, const PriceMap& binance);
std::optional<SourcedPrice> eth_btc_quote(const PriceMap& bitopro, const PriceMap& binance);
std::optional<QuoteStats> eth_btc_stats(const QuoteStatsMap& bitopro, const QuoteStatsMap& binance);

}  // namespace chains
