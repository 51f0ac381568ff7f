/*
 * Maps text between UTF-8 and the toolkit's 16-bit glyph space. Supplementary and private-use code
 * points get a private-use slot on first sight, recorded in a table and its reverse index under
 * one mutex, so ui_text and from_ui_text agree across threads. from_ui_text maps back by table
 * index, from a copy of the table.
 */
#include "app/draw/ui_text.h"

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

// Returns the slot cp already has, or appends cp and gives it U+E000 plus its table index: the
// first code point mapped gets U+E000, the second U+E001. Once all 0x1900 slots up to U+F8FF are
// taken, any new one gets U+FFFD and is not recorded.
char32_t map_up(char32_t cp) {
    std::lock_guard lock(table_mutex);
    auto& m = index_of();
    if (auto it = m.find(cp); it != m.end()) return it->second;
    auto& t = table();
    if (EMOJI_PUA_BASE + t.size() > EMOJI_PUA_LAST) return 0xFFFD;
    char32_t pua = EMOJI_PUA_BASE + static_cast<char32_t>(t.size());
    t.push_back(cp);
    m.emplace(cp, pua);
    return pua;
}

}  // namespace

// Empty input gives length 0. map_chars never passes empty text, since a length of 0 would never
// advance its loop.
std::size_t utf8_decode(std::string_view s, char32_t& cp) {
    if (s.empty()) {
        cp = 0xFFFD;
        return 0;
    }
    std::size_t n = 0;
    cp = base::utf8_next(s, n);
    return n;
}

char32_t ui_char(char32_t cp) {
    // A private-use code point of the text gets a slot like a supplementary one, so every slot
    // maps back to exactly one code point.
    return cp > 0xFFFF || (cp >= EMOJI_PUA_BASE && cp <= EMOJI_PUA_LAST) ? map_up(cp) : cp;
}

namespace {

// The text with each character replaced by what `map` makes of it.
template <class Map>
std::string map_chars(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t cp;
        text.remove_prefix(utf8_decode(text, cp));
        base::utf8_append(out, map(cp));
    }
    return out;
}

}  // namespace

std::string ui_text(std::string_view text) {
    return map_chars(text, ui_char);
}

std::string from_ui_text(std::string_view text) {
    const std::vector<char32_t> t = mapped_emoji();
    return map_chars(text, [&t](char32_t cp) {
        // Slots not yet assigned in the copied table pass through unchanged; the lock is not held
        // while the text is mapped.
        return cp >= EMOJI_PUA_BASE && cp - EMOJI_PUA_BASE < t.size() ? t[cp - EMOJI_PUA_BASE] : cp;
    });
}

bool drawn_as_nothing(char32_t cp) {
    // Unicode's Default_Ignorable_Code_Point, unassigned parts included (a later version's
    // character there is meant to be invisible too).
    struct Range {
        char32_t first, last;
    };
    static constexpr Range RANGES[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const Range& r : RANGES)
        if (cp >= r.first && cp <= r.last) return true;
    return false;
}

std::vector<char32_t> mapped_emoji() {
    std::lock_guard lock(table_mutex);
    // A copy is returned, taken under the lock, so callers read it without holding the mutex.
    return table();
}

}  // namespace app
