/*
 * Lists the distinct coin kinds across all chains once. It also keeps sums of raw amounts exact in
 * two words: 128 low bits and a signed high word.
 */
#include "app/state/coin_sums.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chains/chain.h"

namespace app {

std::span<const CoinKind> coin_kinds() {
    static const std::vector<CoinKind> kinds = [] {
        std::vector<CoinKind> out;
        // Kinds keep first-seen order. A symbol with other decimals on another chain counts as a
        // separate kind.
        for (chains::Chain chain : chains::ALL_CHAINS)
            for (const chains::CoinRow& row : chains::coin_rows(chain))
                if (std::none_of(out.begin(), out.end(),
                                 [&](const CoinKind& k) { return k.symbol == row.symbol && k.decimals == row.decimals; }))
                    out.push_back({row.symbol, row.decimals});
        return out;
    }();
    return kinds;
}

void AmountSum::add(base::i128 amount) {
    const base::u128 before = low_;
    low_ += static_cast<base::u128>(amount);
    // The high word gets the amount's sign extension plus a carry when the low word wrapped.
    // Example: low 2^128−1 plus 1 gives low 0, so high gains 1.
    high_ += (amount < 0 ? -1 : 0) + (low_ < before ? 1 : 0);
}

void AmountSum::take(base::i128 amount) {
    const base::u128 before = low_;
    low_ -= static_cast<base::u128>(amount);
    high_ -= (amount < 0 ? -1 : 0) + (low_ > before ? 1 : 0);
}

double AmountSum::as_double() const {
    // A sum that fits in a signed 128-bit value converts directly, rounding as a plain cast does.
    if (high_ == 0 && low_ <= static_cast<base::u128>(base::I128_MAX)) return static_cast<double>(static_cast<base::i128>(low_));
    if (high_ == -1 && low_ > static_cast<base::u128>(base::I128_MAX)) return static_cast<double>(static_cast<base::i128>(low_));
    return std::ldexp(static_cast<double>(high_), 128) + static_cast<double>(low_);
}

}  // namespace app
