// Price maps of the two exchange feeds. Plain types kept apart from the feeds themselves so that
// the records (value history, valuation) can use them without depending on the network code.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace chains {

// Quote key (BitoPro pair text such as "btc_twd", Binance symbol such as "BTCUSDT") → last price.
using PriceMap = std::map<std::string, double>;

struct QuoteStats {
    double change = 0;  // 24-hour change in percent
    double high = 0;
    double low = 0;
};

using QuoteStatsMap = std::map<std::string, QuoteStats>;

// The BitoPro pair key of a coin's NT$ price: "USDC.e" is priced as USDC, then "{lower}_twd".
// Valuation, the value history and the self-test all ask prices by this one key.
std::string twd_price_key(std::string_view symbol);

}  // namespace chains
