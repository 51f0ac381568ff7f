/*
 * Converts single JSON values and decimal amount texts without throwing: each reader answers none
 * for null or a wrong kind, int64_of and uint64_of defer to the strict readers, and amounts travel
 * as 128-bit decimal text both ways.
 */
#include "store/lenient.h"

#include <charconv>
#include <cmath>

#include "net/strict_json.h"

namespace store::lenient {

using nlohmann::json;

std::optional<std::string> string_of(const json* v) {
    if (v == nullptr || !v->is_string()) return std::nullopt;
    return v->get_ref<const std::string&>();
}

std::optional<bool> bool_of(const json* v) {
    if (v == nullptr || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<double> number_of(const json* v) {
    if (v == nullptr || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<std::int64_t> int64_of(const json* v) { return net::strict::int64_of(v); }

std::optional<std::uint64_t> uint64_of(const json* v) { return net::strict::uint64_of(v); }

std::optional<base::i128> parse_signed_amount(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // Whole blocks of 18 digits in 64-bit arithmetic: history files hold a hundred thousand of
    // these, and digit-by-digit 128-bit arithmetic was a large share of reading them.
    base::u128 v = 0;
    // The leading block takes the remainder so that every later block is exactly 18 digits; 40
    // digits give blocks of 4, 18 and 18, and an 18-digit block stays below 10^18, within 64 bits.
    std::size_t first = s.size() % 18 == 0 ? 18 : s.size() % 18;
    for (std::size_t at = 0; at < s.size();) {
        std::size_t len = at == 0 ? first : 18;
        std::uint64_t block = 0;
        for (std::size_t k = at; k < at + len; ++k) {
            char c = s[k];
            if (c < '0' || c > '9') return std::nullopt;
            block = block * 10 + static_cast<std::uint64_t>(c - '0');
        }
        std::uint64_t scale = 1;
        for (std::size_t k = 0; k < len; ++k) scale *= 10;
        // Checks that v*scale+block stays inside the unsigned 128-bit range before computing it;
        // an overflow answers none.
        if (v > (base::U128_MAX - block) / scale) return std::nullopt;
        v = v * scale + block;
        at += len;
    }
    constexpr auto limit = static_cast<base::u128>(base::I128_MAX);
    if (negative) {
        // A negative may reach one past I128_MAX, the magnitude of the smallest i128; negating in
        // unsigned arithmetic and then casting yields that value.
        if (v > limit + 1) return std::nullopt;
        return static_cast<base::i128>(static_cast<base::u128>(0) - v);
    }
    if (v > limit) return std::nullopt;
    return static_cast<base::i128>(v);
}

void append_amount(std::string& out, base::i128 value) {
    base::u128 mag = value < 0 ? static_cast<base::u128>(0) - static_cast<base::u128>(value)
                                 : static_cast<base::u128>(value);
    if (value < 0) out.push_back('-');
    // At most three base-10^19 parts cover any 128-bit magnitude; they are gathered least
    // significant first.
    constexpr std::uint64_t BLOCK = 10000000000000000000ULL;  // 10^19
    std::uint64_t parts[3];
    int n = 0;
    do {
        parts[n++] = static_cast<std::uint64_t>(mag % BLOCK);
        mag /= BLOCK;
    } while (mag != 0);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, parts[n - 1]);
    out.append(buf, r.ptr);
    for (int i = n - 2; i >= 0; --i) {
        r = std::to_chars(buf, buf + sizeof buf, parts[i]);
        // Each lower part is zero-padded to 19 digits; 10^19 prints as "1" followed by nineteen
        // zeros.
        out.append(19 - static_cast<std::size_t>(r.ptr - buf), '0');
        out.append(buf, r.ptr);
    }
}

json finite_or_null(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

}  // namespace store::lenient
