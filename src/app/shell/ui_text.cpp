#include "app/shell/ui_text.h"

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

std::size_t utf8_decode(std::string_view s, char32_t& cp) {
    if (s.empty()) {
        cp = 0xFFFD;
        return 0;
    }
    std::size_t n = 0;
    cp = chains::utf8_next(s, n);
    return n;
}

char32_t ui_char(char32_t cp) { return cp > 0xFFFF ? map_up(cp) : cp; }

std::string ui_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t cp;
        std::size_t n = utf8_decode(text, cp);
        text.remove_prefix(n);
        if (cp == 0xFE0E || cp == 0xFE0F) continue;
        utf8_append(out, ui_char(cp));
    }
    return out;
}

std::string from_ui_text(std::string_view text) {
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
