// The coins as the NT$ totals count them, and exact sums of their raw amounts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/int128.h"

namespace app {

// A coin as the totals count it: a coin row's symbol and decimals (the same coin on two chains
// counts as one where its decimals agree). Every coin row of every chain is one of them.
struct CoinKind {
    std::string_view symbol;
    std::uint32_t decimals = 0;
};
std::span<const CoinKind> coin_kinds();

// A sum of raw amounts, kept whole and exact however many are added and taken out again: one
// amount may be near the 128-bit limit (a snapshot holds what it was given).
class AmountSum {
public:
    void add(base::i128 amount);
    void take(base::i128 amount);
    bool zero() const { return low_ == 0 && high_ == 0; }
    // The nearest double, as static_cast<double> gives for a sum within 128 bits.
    double as_double() const;
    bool operator==(const AmountSum&) const = default;

private:
    // The sum is high_ · 2^128 + low_.
    base::u128 low_ = 0;
    std::int64_t high_ = 0;
};

}  // namespace app
