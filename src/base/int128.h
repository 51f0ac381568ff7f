// Raw amounts: balances and changes are signed 128-bit, transaction amounts unsigned 128-bit.
// JSON files carry them as decimal strings, so these conversions are shared by every module.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

using i128 = __int128;
using u128 = unsigned __int128;

inline constexpr i128 I128_MAX = static_cast<i128>(~static_cast<u128>(0) >> 1);
inline constexpr i128 I128_MIN = -I128_MAX - 1;
inline constexpr u128 U128_MAX = ~static_cast<u128>(0);

std::string u128_to_string(u128 v);
std::string i128_to_string(i128 v);

// Plain decimal digits only (no sign, no spaces); none when empty, not digits or too large.
std::optional<u128> parse_u128(std::string_view s);
// Optional leading '-', then decimal digits; none when out of the signed range.
std::optional<i128> parse_i128(std::string_view s);

// Amounts of 2^127 or more saturate instead of wrapping into negative values.
inline i128 saturate_to_i128(u128 v) { return v > static_cast<u128>(I128_MAX) ? I128_MAX : static_cast<i128>(v); }

}  // namespace base
