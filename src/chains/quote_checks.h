// Whether an exchange's quotes can be believed: a quote is taken only when something vouches for
// it, the other exchange's quote of the same coin (through USDT) or an earlier quote of the
// session it agrees with. A quote nothing vouches for gives no price: the coin keeps its last good
// one, or has none.
#pragma once

#include <string>
#include <vector>

#include "chains/prices.h"
#include "chains/prices_feed.h"

namespace chains {

// How far apart the two exchanges' quotes of one coin at the same moment may be, either way, and
// both still be believed. They quote within a few percent of each other; regional premiums at
// their widest have stayed under half. A factor of 1.5 leaves room for that and refuses a quote
// twice the other's or more, which no market gap explains and only a broken quote gives.
inline constexpr double EXCHANGES_FACTOR = 1.5;

// How far a coin's quote may move from an earlier quote of the session, either way, and still be
// believed: a coin of the table has moved at most by about half or double within a day. A factor
// of 3 leaves room for that, and refuses what broken quotes look like: zero or near it, a digit or
// an exponent off (a factor of 10 and more).
inline constexpr double MOVE_FACTOR = 3.0;

// Whether `a` and `b` (both above zero) are within `factor` of each other.
bool quotes_agree(double a, double b, double factor);

// Takes out of BitoPro's quotes (and their statistics) those that Binance's quotes of the same
// coin contradict, and returns the pairs they agree with. Compared: "{coin}_twd" with Binance's
// "{COIN}USDT" in NT$ (at the NT$ price of USDT that the two exchanges' quotes of the coins
// they both have imply, the middle one of three or more; else BitoPro's "usdt_twd"),
// "usdt_twd" with that implied price (three coins or more), "{coin}_usdt" with "{COIN}USDT",
// and "{coin}_btc" with "ETHBTC" for ETH, else "{COIN}USDT" ÷ "BTCUSDT". A pair with nothing to
// compare stays, unconfirmed.
std::vector<std::string> check_against_other_exchange(PriceList& bitopro, QuoteStatsMap& bitopro_stats,
                                                      const PriceMap& binance);

// The BitoPro price map after a reply. A pair the reply quotes once takes that quote when
// something vouches for it: the other exchange (`confirmed`), the pair's last good price in
// `last_good` that it agrees with, or the previous reply's quote of the pair in `unvouched` that
// it agrees with. The reply's other quotes replace `unvouched` whole: nothing is valued at them
// and no later quote is refused for differing from them; they only stand witness for the next
// reply's. A pair quoted twice, unvouched, refused or left out keeps its last good price.
PriceMap keep_plausible(const PriceMap& last_good, PriceMap& unvouched, const PriceList& reply,
                        const std::vector<std::string>& confirmed);

}  // namespace chains
