/*
 * Converts text between the program's UTF-8 and the text given to the toolkit. ui_text drops
 * variation selectors and replaces each code point above U+FFFF with a private-use code point
 * counted from EMOJI_PUA_BASE, and from_ui_text turns those back. The substitutes live in two
 * process-wide tables: a list of originals indexed by offset and a map from original to
 * substitute. Both are touched only under table_mutex, and entries are never removed, so a code
 * point keeps its substitute for the life of the program.
 */
#include "app/ui_text.h"

#include <mutex>
#include <unordered_map>

namespace app {

namespace {

std::mutex table_mutex;
std::vector<char32_t>& table() {
    static std::vector<char32_t> t;
    return t;
}
std::unordered_map<char32_t, char32_t>& index_of() {
    static std::unordered_map<char32_t, char32_t> m;
    return m;
}

constexpr char32_t PUA_LAST = 0xF8FF;

// The n-th distinct code point seen gets EMOJI_PUA_BASE + n; once that would pass U+F8FF, each new
// one becomes U+FFFD, while those already assigned keep theirs.
char32_t map_up(char32_t cp) {
    std::lock_guard lock(table_mutex);
    auto& m = index_of();
    if (auto it = m.find(cp); it != m.end()) return it->second;
    auto& t = table();
    if (EMOJI_PUA_BASE + t.size() > PUA_LAST) return 0xFFFD;
    char32_t pua = EMOJI_PUA_BASE + static_cast<char32_t>(t.size());
    t.push_back(cp);
    m.emplace(cp, pua);
    return pua;
}

}  // namespace

// Returns the number of bytes consumed, and 0 only for empty input. A bad lead byte, a short or
// broken sequence, an overlong form, a surrogate or a value above U+10FFFF gives U+FFFD and 1, so
// callers step one byte and resynchronise. For example, E2 82 AC: n=3, v=2, then 2<<6|2=0x82, then
// 0x82<<6|0x2C=0x20AC.
std::size_t utf8_decode(std::string_view s, char32_t& cp) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    cp = 0xFFFD;
    if (s.empty()) return 0;
    unsigned char c = b(0);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || s.size() < n) return 1;
    char32_t v = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 1;
        v = (v << 6) | (b(i) & 0x3F);
    }
    static constexpr char32_t min_of[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < min_of[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 1;
    cp = v;
    return n;
}

void utf8_append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string ui_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t cp;
        std::size_t n = utf8_decode(text, cp);
        text.remove_prefix(n);
        if (cp == 0xFE0E || cp == 0xFE0F) continue;
        utf8_append(out, cp > 0xFFFF ? map_up(cp) : cp);
    }
    return out;
}

std::string from_ui_text(std::string_view text) {
    // Takes a copy of the table once, so the loop runs without the lock; private-use points past
    // its end pass through unchanged.
    std::vector<char32_t> t = mapped_emoji();
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t cp;
        std::size_t n = utf8_decode(text, cp);
        text.remove_prefix(n);
        if (cp >= EMOJI_PUA_BASE && cp - EMOJI_PUA_BASE < t.size()) cp = t[cp - EMOJI_PUA_BASE];
        utf8_append(out, cp);
    }
    return out;
}

std::vector<char32_t> mapped_emoji() {
    std::lock_guard lock(table_mutex);
    return table();
}

}  // namespace app
