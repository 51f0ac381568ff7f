// Price maps of the two exchange feeds. Plain types kept apart from the feeds themselves so that
// the records (value history, valuation) can use them without depending on the network code.
#pragma once

#include <map>
#include <string>

namespace chains {

// Quote key (BitoPro pair text such as "btc_twd", Binance symbol such as "BTCUSDT") → last price.
using PriceMap = std::map<std::string, double>;

struct QuoteStats {
    double change = 0;  // 24-hour change in percent
    double high = 0;
    double low = 0;
};

using QuoteStatsMap = std::map<std::string, QuoteStats>;

}  // namespace chains
