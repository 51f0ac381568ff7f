// Line breaking for text that mixes Chinese and Latin script. The toolkit breaks lines only at
// blanks and ASCII punctuation, so a run of Chinese would be one unbreakable word: here a line
// may break between any two CJK characters, Latin words stay whole when they fit on a line,
// closing punctuation never starts a line (the character before it moves down with it) and an
// opening bracket never ends one. Pure: the caller measures the characters.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace app::ui {

// One line: bytes [begin, end) of the text, without the blanks at a soft break, and its width.
struct LineRange {
    std::size_t begin = 0, end = 0;
    float width = 0;
    bool operator==(const LineRange&) const = default;
};

// Advance width of one code point in the font the text will be drawn with.
using CharWidth = std::function<float(char32_t)>;

// Lines of `text` at most `width` wide where the text allows it. "\n" always breaks (a final
// "\n" adds no line); empty text gives one empty line. A word too long for a line of its own is
// cut between characters; every line made by wrapping holds at least one character, so a width
// below one character gives one character per line. Only where a line has no place to break
// does closing punctuation hang past the width, after the character it closes.
std::vector<LineRange> break_lines(std::string_view text, float width, const CharWidth& advance);

}  // namespace app::ui
