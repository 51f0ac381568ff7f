/*
 * Tests break_lines, which splits UTF-8 text into byte ranges that fit a width under a measuring
 * function. Closing marks never open a line and opening brackets never end one. Latin words and
 * numbers stay whole when they fit. The table compares the cut texts; the last test checks the
 * reported offsets and widths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/widgets/line_break.h"
#include "base/utf8.h"

using app::ui::break_lines;
using app::ui::LineRange;

namespace {

// A monospace measure: ASCII one unit, everything else two (as CJK takes two terminal cells).
float cells(char32_t c) { return c < 0x80 ? 1.0f : 2.0f; }

// Cuts the text at each range's [begin, end) bytes, so cases compare as strings.
std::vector<std::string> wrap(std::string_view text, float width) {
    std::vector<std::string> out;
    for (const LineRange& l : break_lines(text, width, cells)) out.emplace_back(text.substr(l.begin, l.end - l.begin));
    return out;
}

char32_t first_char(const std::string& s) {
    std::size_t i = 0;
    return s.empty() ? 0 : base::utf8_next(s, i);
}

// Steps back over UTF-8 continuation bytes (10xxxxxx) to reach the lead byte of the last
// character.
char32_t last_char(const std::string& s) {
    std::size_t i = s.size();
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
    // The loop stops with the lead byte at i-1, so one more step puts i on it for utf8_next.
    if (i > 0) --i;
    return s.empty() ? 0 : base::utf8_next(s, i);
}

}  // namespace

TEST(LineBreak, Table) {
    struct Case {
        const char* what;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"Chinese breaks between any two characters", "我的錢包在這裡", 6, {"我的錢", "包在這", "裡"}},
        {"closing punctuation takes the character before it to the next line", "你好嗎，世界。再見", 6,
         {"你好", "嗎，世", "界。再", "見"}},
        {"two closing marks in a row go along", "叫「卡A」。然後", 8, {"叫「卡", "A」。然", "後"}},
        {"an opening bracket goes to the next line with what it opens", "說明（備註）文字", 6,
         {"說明", "（備", "註）文", "字"}},
        {"closing punctuation hangs when the line has no other place to break", "好，", 2, {"好，"}},
        {"Latin words stay whole", "hello world foo", 8, {"hello", "world", "foo"}},
        {"Latin inside Chinese", "請用 BitoPro 查詢", 10, {"請用", "BitoPro 查", "詢"}},
        {"a Latin word right after Chinese breaks off it", "錢包BitoPro", 9, {"錢包", "BitoPro"}},
        {"a grouped number stays whole when it fits", "總值 NT$1,234,567", 12, {"總值", "NT$1,234,567"}},
        {"an address longer than a line is cut between characters, after its caption",
         "地址：bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", 20,
         {"地址：", "bc1qw508d6qejxtdg4y5", "r3zarvary0c5xw7kv8f3", "t4"}},
        {"a long number hangs its point and cuts after it", "NT$1,234,567.89", 12, {"NT$1,234,567.", "89"}},
        {"explicit line breaks, a final one adds no line", "第一行\n\n第三行\n", 100, {"第一行", "", "第三行"}},
        {"blanks at a break are dropped, leading ideographic spaces kept", "　　備註 aaa   bbb", 12,
         {"　　備註 aaa", "bbb"}},
        {"emoji break like ideographs", "🔄立即查詢", 4, {"🔄立", "即查", "詢"}},
        {"width below one character: one per line, punctuation hangs", "中文ab，", 1, {"中", "文", "a", "b，"}},
        {"width zero never loops", "（a）b", 0, {"（", "a）", "b"}},
        {"empty text is one empty line", "", 10, {""}},
        {"fits on one line", "短句。", 100, {"短句。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> got = wrap(c.text, c.width);
        EXPECT_EQ(got, c.lines);
        for (std::size_t i = 1; i < got.size(); ++i) {
            // Every line after the first is checked against these marks, so each case tests the
            // rule as well as its listed lines.
            const std::u32string_view never_first = U"，。、；：！？）」』】》";
            if (!got[i].empty()) {
                EXPECT_EQ(never_first.find(first_char(got[i])), std::u32string_view::npos) << got[i];
            }
        }
        // This is skipped below width 2, where a bracket may stand alone, as '（' does at width 0.
        for (std::size_t i = 0; i + 1 < got.size() && c.width >= 2; ++i) {
            const std::u32string_view never_last = U"（「『【《";
            if (!got[i].empty()) {
                EXPECT_EQ(never_last.find(last_char(got[i])), std::u32string_view::npos) << got[i];
            }
        }
    }
}

TEST(LineBreak, WidthsExcludeTrailingBlanks) {
    std::vector<LineRange> lines = break_lines("ab  cd", 3, cells);
    ASSERT_EQ(lines.size(), 2u);
    // At width 3 the line 'ab' plus a blank fits, but 'cd' would not. Both blanks are left out, so
    // line two starts at byte 4, and each width is 2.
    EXPECT_EQ(lines[0], (LineRange{0, 2, 2}));
    EXPECT_EQ(lines[1], (LineRange{4, 6, 2}));
    // A hanging mark counts in the width of its line.
    lines = break_lines("好，世界", 2, cells);
    ASSERT_EQ(lines.size(), 3u);
    // '，' hangs after '好' at width 2, so this line measures 4, past the width.
    EXPECT_EQ(lines[0].width, 4);
}
