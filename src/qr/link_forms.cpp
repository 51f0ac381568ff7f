#include "qr/link_forms.h"

#include <cstdint>

namespace qr {
namespace {

bool is_white(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Decodes the code point at i (the texts here are valid UTF-8); returns its byte length.
std::size_t decode_at(std::string_view s, std::size_t i, std::uint32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + len > s.size()) len = 1;
    cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return len;
}

// Length in bytes of the code point that ends right before position end.
std::size_t back_len(std::string_view s, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    return end - start;
}

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string leading_alnum(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && is_alnum(s[n])) ++n;
    return std::string(s.substr(0, n));
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::string_view trim_white(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::uint32_t cp;
        std::size_t len = decode_at(text, start, cp);
        if (!is_white(cp)) break;
        start += len;
    }
    std::size_t end = text.size();
    while (end > start) {
        std::size_t len = back_len(text, end);
        std::uint32_t cp;
        decode_at(text, end - len, cp);
        if (!is_white(cp)) break;
        end -= len;
    }
    return text.substr(start, end - start);
}

bool starts_with_hash(std::string_view text) {
    std::string_view t = trim_white(text);
    return !t.empty() && t[0] == '#';
}

std::size_t non_blank_lines(std::string_view text) {
    std::size_t count = 0, start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (!trim_white(text.substr(start, stop - start)).empty()) ++count;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return count;
}

std::vector<std::string> link_candidates(std::string_view t) {
    std::vector<std::string> out;
    out.emplace_back(t);

    // Token-transfer links name the recipient after "address="; it wins over the contract.
    if (auto at = t.find("address="); at != std::string_view::npos)
        out.push_back(leading_alnum(t.substr(at + 8)));

    // Payment links: "bitcoin:ADDR?amount=…", "ethereum:ADDR@1", "scheme://pay-ADDR".
    std::string_view tail = t;
    auto colon = t.find(':');
    if (colon != std::string_view::npos && !starts_with(t, "0x") && !starts_with(t, "0X")) tail = t.substr(colon + 1);
    while (!tail.empty() && tail[0] == '/') tail.remove_prefix(1);
    while (starts_with(tail, "pay-")) tail.remove_prefix(4);
    out.push_back(leading_alnum(tail));

    for (std::size_t i = 0; i < t.size();) {
        if (!is_alnum(t[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < t.size() && is_alnum(t[j])) ++j;
        if (j - i >= 26) out.emplace_back(t.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace qr
