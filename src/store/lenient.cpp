#include "store/lenient.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace store::lenient {

using nlohmann::json;

const json* member(const json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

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

std::optional<std::int64_t> int64_of(const json* v) {
    if (v == nullptr) return std::nullopt;
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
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

std::optional<chains::i128> parse_signed_amount(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // Whole blocks of 18 digits in 64-bit arithmetic: history files hold a hundred thousand of
    // these, and digit-by-digit 128-bit arithmetic was a large share of reading them.
    chains::u128 v = 0;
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
        if (v > (chains::U128_MAX - block) / scale) return std::nullopt;
        v = v * scale + block;
        at += len;
    }
    constexpr auto limit = static_cast<chains::u128>(chains::I128_MAX);
    if (negative) {
        if (v > limit + 1) return std::nullopt;
        return static_cast<chains::i128>(static_cast<chains::u128>(0) - v);
    }
    if (v > limit) return std::nullopt;
    return static_cast<chains::i128>(v);
}

void append_amount(std::string& out, chains::i128 value) {
    chains::u128 mag = value < 0 ? static_cast<chains::u128>(0) - static_cast<chains::u128>(value)
                                 : static_cast<chains::u128>(value);
    if (value < 0) out.push_back('-');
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
        out.append(19 - static_cast<std::size_t>(r.ptr - buf), '0');
        out.append(buf, r.ptr);
    }
}

namespace {

// Decodes one UTF-8 code point at s[i]; returns its length (0 when malformed).
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 2) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::string trim_unicode(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last non-space code point
    bool seen = false;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t len = decode(s, i, cp);
        bool space = len != 0 && is_space(cp);
        if (len == 0) len = 1;  // a stray byte counts as text
        if (!space) {
            if (!seen) begin = i;
            seen = true;
            end = i + len;
        }
        i += len;
    }
    return seen ? std::string(s.substr(begin, end - begin)) : std::string();
}

json finite_or_null(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

}  // namespace store::lenient
