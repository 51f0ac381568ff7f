// Whether an exchange's quotes can be believed: checked against the other exchange's quotes of
// the same coin (through USDT) and against the last good quote of the session. A quote that
// cannot be believed gives no price: the coin keeps its last good one, or has none.
#pragma once

#include <string>
#include <vector>

#include "chains/prices.h"
#include "chains/prices_feed.h"

namespace chains {

// How far apart two quotes of one thing may be, either way, and both still be believed.
// Two exchanges quote a coin at the same moment within a few percent of each other (regional
// premiums at their widest have stayed under half); a coin of the table has moved at most by
// about half or double within a day. A factor of 3 leaves room for both, and refuses what broken
// quotes look like: zero or near it, a digit or an exponent off (a factor of 10 and more).
inline constexpr double QUOTE_FACTOR = 3.0;

// Whether `a` and `b` (both above zero) are within QUOTE_FACTOR of each other.
bool quotes_agree(double a, double b);

// Takes out of BitoPro's quotes (and their statistics) those that Binance's quotes of the same
// coin contradict, and returns the pairs they agree with. Compared: "{coin}_twd" with Binance's
// "{COIN}USDT" in NT$ (at the NT$ price of USDT that the two exchanges' quotes of the coins
// they both have imply, the middle one of three or more; else BitoPro's "usdt_twd"),
// "usdt_twd" with that implied price (three coins or more), "{coin}_usdt" with "{COIN}USDT",
// and "{coin}_btc" with "ETHBTC" for ETH, else "{COIN}USDT" ÷ "BTCUSDT". A pair with nothing to
// compare stays, unconfirmed.
std::vector<std::string> check_against_other_exchange(PriceList& bitopro, QuoteStatsMap& bitopro_stats,
                                                      const PriceMap& binance);

// The BitoPro price map after a reply: `last_good` with each pair the reply quotes once replaced
// by that quote, when it is confirmed by the other exchange, or has no last good quote, or agrees
// with it. A pair quoted twice, refused or left out keeps its last good quote.
PriceMap keep_plausible(const PriceMap& last_good, const PriceList& reply, const std::vector<std::string>& confirmed);

}  // namespace chains
