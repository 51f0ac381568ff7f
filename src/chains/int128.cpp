/*
 * Converts 128-bit unsigned and signed integers to and from decimal text, and reads hexadecimal
 * text into an unsigned 128-bit value; a text that does not parse or does not fit gives no value
 * instead of wrapping.
 */
#include "chains/int128.h"

#include <algorithm>

namespace chains {

std::string u128_to_string(u128 v) {
    // Zero needs its own case because the digit loop below would leave the string empty for it.
    if (v == 0) return "0";
    std::string out;
    while (v != 0) {
        // Digits come out least significant first, so 120 builds "021" before the reversal turns
        // it into "120".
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
        // Checked before multiplying: v * 10 + d fits only while v is at most (U128_MAX - d) / 10,
        // so an overlong number fails instead of wrapping.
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
        // A negative magnitude may reach I128_MAX + 1, the minimum value, whose unsigned negation
        // casts back to it exactly.
        if (*mag > static_cast<u128>(I128_MAX) + 1) return std::nullopt;
        return static_cast<i128>(static_cast<u128>(0) - *mag);
    }
    if (*mag > static_cast<u128>(I128_MAX)) return std::nullopt;
    return static_cast<i128>(*mag);
}

std::optional<u128> parse_hex_u128(std::string_view s) {
    while (s.substr(0, 2) == "0x") s.remove_prefix(2);
    while (!s.empty() && s.front() == '0') s.remove_prefix(1);
    if (s.empty()) return u128{0};
    if (s.size() > 32) return std::nullopt;
    if (s == "+" || s == "-") return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    u128 v = 0;
    for (char c : s) {
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        v = (v << 4) | d;  // at most 32 digits: cannot overflow
    }
    return v;
}

}  // namespace chains
