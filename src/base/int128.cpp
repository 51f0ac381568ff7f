/*
 * Converts 128-bit integers to and from decimal text; the signed forms go through the unsigned
 * ones, working on the magnitude.
 */
#include "base/int128.h"

#include <algorithm>

namespace base {

// Digits come out lowest first, so the string is reversed at the end: 120 gives 0, 2, 1 and then
// "120".
std::string u128_to_string(u128 v) {
    if (v == 0) return "0";
    std::string out;
    while (v != 0) {
        out.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string i128_to_string(i128 v) {
    if (v >= 0) return u128_to_string(static_cast<u128>(v));
    // Negate in unsigned arithmetic so the minimum value does not overflow.
    return "-" + u128_to_string(static_cast<u128>(0) - static_cast<u128>(v));
}

std::optional<u128> parse_u128(std::string_view s) {
    if (s.empty()) return std::nullopt;
    u128 v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        u128 d = static_cast<u128>(c - '0');
        // Rejects before multiplying: v*10+d fits exactly when v <= (U128_MAX - d)/10, so no step
        // wraps.
        if (v > (U128_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

std::optional<i128> parse_i128(std::string_view s) {
    bool neg = !s.empty() && s.front() == '-';
    if (neg) s.remove_prefix(1);
    auto mag = parse_u128(s);
    if (!mag) return std::nullopt;
    if (neg) {
        // A negative magnitude may reach I128_MAX + 1, which negated in unsigned arithmetic and
        // cast gives I128_MIN.
        if (*mag > static_cast<u128>(I128_MAX) + 1) return std::nullopt;
        return static_cast<i128>(static_cast<u128>(0) - *mag);
    }
    if (*mag > static_cast<u128>(I128_MAX)) return std::nullopt;
    return static_cast<i128>(*mag);
}

}  // namespace base
