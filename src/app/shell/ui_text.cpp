#include "app/shell/ui_text.h"

#include <mutex>
#include <optional>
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

char32_t map_up(char32_t cp) {
    std::lock_guard lock(table_mutex);
    auto& m = index_of();
    if (auto it = m.find(cp); it != m.end()) return it->second;
    auto& t = table();
    // The private-use range holds 0xF8FF − 0xE000 + 1 = 6400 characters; the 6401st new one, with
    // size 6400, gives 0xF900 > 0xF8FF and becomes U+FFFD, unrecorded.
    if (EMOJI_PUA_BASE + t.size() > PUA_LAST) return 0xFFFD;
    char32_t pua = EMOJI_PUA_BASE + static_cast<char32_t>(t.size());
    t.push_back(cp);
    m.emplace(cp, pua);
    return pua;
}

}  // namespace

std::size_t utf8_decode(std::string_view s, char32_t& cp) {
    // Length 0 here; map_chars never reaches it, since it stops on empty text.
    if (s.empty()) {
        cp = 0xFFFD;
        return 0;
    }
    std::size_t n = 0;
    cp = chains::utf8_next(s, n);
    return n;
}

char32_t ui_char(char32_t cp) { return cp > 0xFFFF ? map_up(cp) : cp; }

// The text with each character replaced by what `map` makes of it (nothing drops it).
template <class Map>
std::string map_chars(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t cp;
        text.remove_prefix(utf8_decode(text, cp));
        if (std::optional<char32_t> mapped = map(cp)) utf8_append(out, *mapped);
    }
    return out;
}

std::string ui_text(std::string_view text) {
    return map_chars(text, [](char32_t cp) -> std::optional<char32_t> {
        if (cp == 0xFE0E || cp == 0xFE0F) return std::nullopt;
        return ui_char(cp);
    });
}

std::string from_ui_text(std::string_view text) {
    // One locked copy for the whole text; private-use code points past the table stay unchanged.
    const std::vector<char32_t> t = mapped_emoji();
    return map_chars(text, [&t](char32_t cp) -> std::optional<char32_t> {
        return cp >= EMOJI_PUA_BASE && cp - EMOJI_PUA_BASE < t.size() ? t[cp - EMOJI_PUA_BASE] : cp;
    });
}

std::vector<char32_t> mapped_emoji() {
    std::lock_guard lock(table_mutex);
    return table();
}

}  // namespace app
