/*
 * Lays out a text for display. Each "\n"-separated line is measured in one pass and, only when it
 * overflows, broken with break_lines; its continuations are broken again at the indented width.
 * lay_out builds every line. update replaces only the visual lines of the text lines an edit
 * touched and shifts all later ones by the change in length. Both keep lines_ sorted by begin,
 * which the binary searches rely on.
 */
#include "app/widgets/text_layout.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"

namespace app::ui {

namespace {

// Blanks may hang past the width at a line's end (see the fit test below); U+3000 is the
// ideographic space.
bool is_blank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == 0x3000; }

// An indent counts only when it is positive and narrower than the width: width 100 with indent 120
// gives 0, so continuations keep the full width.
float indent_of(const WrapRule& rule) { return rule.indent > 0 && rule.width - rule.indent > 0 ? rule.indent : 0.0f; }

float width_of(std::string_view text, std::size_t begin, std::size_t end, const CharWidth& advance) {
    float w = 0;
    for (std::size_t i = begin; i < end;) w += advance(base::utf8_next(text, i));
    return w;
}

// The lines of one line of the text, bytes [begin, end) without a "\n".
void lay_out_line(std::string_view text, std::size_t begin, std::size_t end, const WrapRule& rule,
                  std::vector<VisualLine>& out) {
    // Most lines fit whole (a label and an address): measured once, never broken.
    float x = 0, content = 0;
    // content stops growing at a blank, so trailing blanks may overrun the width; the loop ends at
    // the first visible character that does not fit.
    bool fits = true;
    for (std::size_t i = begin; i < end && fits;) {
        const char32_t c = base::utf8_next(text, i);
        x += rule.advance(c);
        if (!is_blank(c)) content = x;
        fits = content <= rule.width;
    }
    if (fits) {
        out.push_back({begin, end, x, false});
        return;
    }
    const std::string_view line = text.substr(begin, end - begin);
    std::vector<LineRange> first = break_lines(line, rule.width, rule.advance);
    std::vector<LineRange> rest;
    std::size_t rest_at = 0;
    // Only the first line keeps the full width: with width 100 and indent 20, the rest from the
    // second line's start is broken again at 80, so each continuation fits after the indent.
    if (first.size() > 1 && indent_of(rule) > 0) {
        rest_at = first[1].begin;
        rest = break_lines(line.substr(rest_at), rule.width - rule.indent, rule.advance);
        first.resize(1);
    }
    for (std::size_t i = 0; i < first.size(); ++i)
        out.push_back({begin + first[i].begin, begin + first[i].end, first[i].width, i > 0});
    for (const LineRange& l : rest) out.push_back({begin + rest_at + l.begin, begin + rest_at + l.end, l.width, true});
    // The last line holds the blanks before the line's end too, so they can be selected.
    VisualLine& last = out.back();
    last.end = end;
    last.width = width_of(text, last.begin, end, rule.advance);
}

}  // namespace

void TextLayout::lay_out_range(std::string_view text, std::size_t from, std::size_t to, const WrapRule& rule,
                               std::vector<VisualLine>& out) const {
    // `from` must be a line's start. A final "\n" is followed by an empty line at the text's size,
    // and an empty text gives one empty line. The loop stops at the text's end, or once the next
    // line would start past `to`.
    for (std::size_t start = from;;) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        lay_out_line(text, start, stop, rule, out);
        if (stop >= text.size()) return;
        start = stop + 1;
        if (start > to) return;
    }
}

void TextLayout::lay_out(std::string_view text, const WrapRule& rule) {
    lines_.clear();
    indent_ = indent_of(rule);
    lay_out_range(text, 0, text.size(), rule, lines_);
}

void TextLayout::update(std::string_view text, std::size_t at, std::size_t removed, std::size_t inserted,
                        const WrapRule& rule) {
    if (lines_.empty()) return lay_out(text, rule);
    indent_ = indent_of(rule);
    // The changed bytes lie within the lines from the one holding `at` to the one holding the
    // end of what was inserted; before them nothing moved, after them everything moved by delta.
    const std::size_t from = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
    std::size_t to = text.find('\n', at + inserted);
    if (to == std::string_view::npos) to = text.size();
    const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(removed);
    // old_to is where the same "\n" stood before the edit. Example: "X" inserted at 4 in
    // "ab\ncd\nef" gives from 3, to 6, delta 1 and old_to 5; the old line at 3 is replaced and the
    // one at 6 moves to 7.
    const std::size_t old_to = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(to) - delta);
    auto by_begin = [](const VisualLine& l, std::size_t pos) { return l.begin < pos; };
    const auto first = std::lower_bound(lines_.begin(), lines_.end(), from, by_begin);
    const auto last = std::upper_bound(lines_.begin(), lines_.end(), old_to,
                                       [](std::size_t pos, const VisualLine& l) { return pos < l.begin; });
    std::vector<VisualLine> fresh;
    lay_out_range(text, from, to, rule, fresh);
    // Kept as an index, since the erase moves the elements; lines from `after` on are the
    // untouched ones to shift.
    const std::size_t at_line = static_cast<std::size_t>(first - lines_.begin());
    const std::size_t after = at_line + fresh.size();
    lines_.erase(first, last);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at_line), fresh.begin(), fresh.end());
    for (std::size_t k = after; k < lines_.size(); ++k) {
        lines_[k].begin = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(lines_[k].begin) + delta);
        lines_[k].end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(lines_[k].end) + delta);
    }
}

std::size_t TextLayout::line_of(std::size_t pos, bool upper) const {
    auto it = std::upper_bound(lines_.begin(), lines_.end(), pos,
                               [](std::size_t p, const VisualLine& l) { return p < l.begin; });
    std::size_t k = it == lines_.begin() ? 0 : static_cast<std::size_t>(it - lines_.begin()) - 1;
    if (upper && k > 0 && lines_[k].continued && lines_[k].begin == pos) --k;
    return k;
}

std::size_t TextLayout::line_stop(std::size_t k, std::size_t text_size) const {
    return k + 1 < lines_.size() ? lines_[k + 1].begin : text_size;
}

}  // namespace app::ui
