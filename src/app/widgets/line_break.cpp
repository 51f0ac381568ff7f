#include "app/widgets/line_break.h"

#include <string>

#include "base/utf8.h"

namespace app::ui {

namespace {

// What a character allows around it: a simplified form of the Unicode line-breaking classes.
enum class Kind {
    Word,         // Latin letters, digits and the rest: no break inside a run of them
    Ideograph,    // CJK characters, kana, Hangul, full-width forms, emoji: a break on either side
    Blank,        // a break after a run of blanks; they hang at a line's end
    CloseWide,    // "，" "。" "）" ...: never at a line's start, a break after them
    CloseNarrow,  // "," "." ")" ...: never at a line's start ("1,234.5" stays whole)
    OpenWide,     // "（" "「" ...: never at a line's end, a break before them
    OpenNarrow,   // "(" "[" "{": never at a line's end
    Newline,
};

constexpr std::u32string_view CLOSE_WIDE =
    U"，。、；：！？）」』】》〉〕］｝〗〙〛”’…‥％｠｡､ー々〻ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ゛゜";
constexpr std::u32string_view OPEN_WIDE = U"（「『【《〈〔［｛〖〘〚“‘｟｢";

Kind kind_of(char32_t c) {
    if (c == U'\n') return Kind::Newline;
    if (c == U' ' || c == U'\t' || c == U'\r' || c == 0x3000) return Kind::Blank;
    if (c < 0x80) {
        if (std::u32string_view(U",.;:!?)]}%").find(c) != std::u32string_view::npos) return Kind::CloseNarrow;
        if (c == U'(' || c == U'[' || c == U'{') return Kind::OpenNarrow;
        return Kind::Word;
    }
    if (CLOSE_WIDE.find(c) != std::u32string_view::npos) return Kind::CloseWide;
    if (OPEN_WIDE.find(c) != std::u32string_view::npos) return Kind::OpenWide;
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7AF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
        (c >= 0x20000 && c <= 0x3FFFF))
        return Kind::Ideograph;
    // Emoji, and the private-use code points that stand for them on screen.
    if ((c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0xE000 && c <= 0xF8FF))
        return Kind::Ideograph;
    return Kind::Word;
}

bool may_break_between(Kind a, Kind b) {
    if (b == Kind::Blank || b == Kind::CloseWide || b == Kind::CloseNarrow) return false;
    if (a == Kind::OpenWide || a == Kind::OpenNarrow) return false;
    return a == Kind::Blank || a == Kind::Ideograph || a == Kind::CloseWide || b == Kind::Ideograph ||
           b == Kind::OpenWide;
}

bool is_close(Kind k) { return k == Kind::CloseWide || k == Kind::CloseNarrow; }
bool is_open(Kind k) { return k == Kind::OpenWide || k == Kind::OpenNarrow; }

struct Char {
    std::size_t at = 0, next = 0;
    char32_t cp = 0;
    Kind kind = Kind::Word;
};

Char char_at(std::string_view text, std::size_t at) {
    Char c;
    c.at = at;
    c.next = at;
    c.cp = base::utf8_next(text, c.next);
    c.kind = kind_of(c.cp);
    return c;
}

float width_of(std::string_view text, std::size_t begin, std::size_t end, const CharWidth& advance) {
    float w = 0;
    for (std::size_t i = begin; i < end;) w += advance(base::utf8_next(text, i));
    return w;
}

// Adds the line that starts at `pos` and returns where the next one starts, or npos when the
// text is used up.
std::size_t add_line(std::string_view text, std::size_t pos, float width, const CharWidth& advance,
                     std::vector<LineRange>& lines) {
    constexpr std::size_t NONE = std::string_view::npos;
    float x = 0;
    float content_width = 0;        // without blanks at the end
    std::size_t content_end = pos;  // after the last character that is not a blank
    // The last place a break is allowed, with the end and width of the text before it.
    std::size_t break_at = NONE, break_end = pos;
    float break_width = 0;
    std::size_t open_run = NONE;  // start of the opening brackets right before the character
    Kind previous = Kind::Blank;
    for (std::size_t i = pos; i < text.size();) {
        Char c = char_at(text, i);
        if (c.kind == Kind::Newline) {
            lines.push_back({pos, content_end, content_width});
            return c.next < text.size() ? c.next : NONE;
        }
        bool has_content = content_end > pos;
        if (has_content && may_break_between(previous, c.kind)) {
            break_at = i;
            break_end = content_end;
            break_width = content_width;
        }
        previous = c.kind;
        float adv = advance(c.cp);
        if (c.kind == Kind::Blank) {
            x += adv;
            open_run = NONE;
            i = c.next;
            continue;
        }
        // The first character of a line stays, however wide. Closing punctuation that does not
        // fit takes the character before it to the next line (the break before that one); only
        // where there is no such break does it hang past the edge.
        if (has_content && x + adv > width) {
            if (break_at != NONE) {
                lines.push_back({pos, break_end, break_width});
                return break_at;
            }
            if (!is_close(c.kind)) {
                // Nowhere to break: cut before this character, or before the opening brackets
                // that lead up to it when the line holds more than them.
                std::size_t cut = open_run != NONE && open_run > pos ? open_run : i;
                lines.push_back({pos, cut, width_of(text, pos, cut, advance)});
                return cut;
            }
        }
        open_run = is_open(c.kind) ? (open_run == NONE ? c.at : open_run) : NONE;
        x += adv;
        content_width = x;
        content_end = c.next;
        i = c.next;
    }
    lines.push_back({pos, content_end, content_width});
    return NONE;
}

}  // namespace

std::vector<LineRange> break_lines(std::string_view text, float width, const CharWidth& advance) {
    std::vector<LineRange> lines;
    for (std::size_t pos = 0; pos != std::string_view::npos;) pos = add_line(text, pos, width, advance, lines);
    return lines;
}

}  // namespace app::ui
