/*
 * Turns parsed JSON values and reply texts into integers only when they fit the target type
 * exactly, answering none rather than clamping or converting; a null pointer, as from a failed
 * lookup, reads as none.
 */
#include "net/strict_json.h"

#include <limits>

#include "base/ascii.h"

namespace net::strict {

using nlohmann::json;

std::optional<std::int64_t> int64_of(const json* v) {
    if (v == nullptr) return std::nullopt;
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        // An unsigned value above the int64 maximum, such as 2^63, has no signed form and reads as
        // none.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return std::nullopt;
}

std::optional<std::uint64_t> uint64_of(const json* v) {
    if (v == nullptr) return std::nullopt;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer()) {
        auto i = v->get<std::int64_t>();
        if (i < 0) return std::nullopt;
        return static_cast<std::uint64_t>(i);
    }
    return std::nullopt;
}

const std::string* text_of(const json* v) {
    if (v == nullptr || !v->is_string()) return nullptr;
    return &v->get_ref<const std::string&>();
}

std::optional<base::u128> hex_quantity(std::string_view s) {
    if (!s.starts_with("0x")) return std::nullopt;
    s.remove_prefix(2);
    if (s.empty()) return std::nullopt;
    base::u128 v = 0;
    for (char c : s) {
        const int d = base::hex_digit(c);
        // Refuses before shifting when the top four bits are already set, since one more digit
        // would push bits past 128; a 33rd significant digit therefore reads as none, while
        // leading zeros keep the value at 0 and never trip it.
        if (d < 0 || (v >> 124) != 0) return std::nullopt;
        v = (v << 4) | static_cast<unsigned>(d);
    }
    return v;
}

std::optional<base::i128> decimal_amount(std::string_view s) {
    auto v = base::parse_u128(s);
    if (!v || *v > static_cast<base::u128>(base::I128_MAX)) return std::nullopt;
    return static_cast<base::i128>(*v);
}

}  // namespace net::strict
