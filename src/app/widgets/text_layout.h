// The lines a text field shows: each line of the text broken where it would run past the
// field's width (line_break.h), the continuations of a broken line set in by an indent so that
// they read as part of the line above (an address wrapped below its label is not a line of its
// own). Kept from frame to frame: an edit lays out again only the lines it touched, so a text
// of tens of thousands of lines costs per keystroke what one line does. Pure: the caller
// measures the characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/widgets/line_break.h"

namespace app::ui {

// One line on screen. It holds the bytes from `begin` up to the next line's begin (or the
// text's end); of those it draws [begin, end): not the blanks at a soft break, nor the "\n".
struct VisualLine {
    std::size_t begin = 0, end = 0;
    float width = 0;         // of the bytes drawn
    bool continued = false;  // it continues the line above (a soft break), drawn after the indent
    bool operator==(const VisualLine&) const = default;
};

struct WrapRule {
    float width = 0;   // room for a line
    float indent = 0;  // where a continuation starts; it has width - indent of room
    CharWidth advance;
};

class TextLayout {
public:
    // Lays the whole text out.
    void lay_out(std::string_view text, const WrapRule& rule);
    // The text now holds `inserted` bytes at `at` where it held `removed` bytes when it was last
    // laid out: lays out again only the lines of the text that changed.
    void update(std::string_view text, std::size_t at, std::size_t removed, std::size_t inserted,
                const WrapRule& rule);

    // Never empty once laid out: an empty text, or one that ends with "\n", ends with an empty line.
    const std::vector<VisualLine>& lines() const { return lines_; }
    // The line that shows a position. A position where a soft break falls is both the end of the
    // line above and the start of the one below: `upper` picks the line above.
    std::size_t line_of(std::size_t pos, bool upper = false) const;
    // The first byte after line k (the next line's begin, or the text's size).
    std::size_t line_stop(std::size_t k, std::size_t text_size) const;
    // How far continuations are set in: the rule's indent, or none where the width leaves no room
    // for it.
    float indent() const { return indent_; }

private:
    // The lines of the text's lines that start within [from, to], to be put in place of others.
    void lay_out_range(std::string_view text, std::size_t from, std::size_t to, const WrapRule& rule,
                       std::vector<VisualLine>& out) const;
    std::vector<VisualLine> lines_;
    float indent_ = 0;
};

}  // namespace app::ui
