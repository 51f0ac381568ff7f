// The text field's lines and editing, without a display: lines broken at the width with their
// continuations set in, kept right through edits; the caret where a tap puts it; keys, undo and
// the edits handed to the caller's copy of the text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/widgets/text_edit.h"
#include "app/widgets/text_layout.h"

using app::ui::CaretMove;
using app::ui::TextEdit;
using app::ui::TextLayout;
using app::ui::VisualLine;
using app::ui::WrapRule;

namespace {

// A monospace measure: ASCII one unit, a tab four, everything else two (CJK takes two cells).
float cells(char32_t c) { return c == U'\t' ? 4.0f : c < 0x80 ? 1.0f : 2.0f; }

WrapRule rule(float width, float indent = 2) { return {width, indent, cells}; }

// The lines as the texts they draw, a continuation marked with "»".
std::vector<std::string> shown(std::string_view text, const TextLayout& layout) {
    std::vector<std::string> out;
    for (const VisualLine& l : layout.lines())
        out.push_back((l.continued ? "»" : "") + std::string(text.substr(l.begin, l.end - l.begin)));
    return out;
}

TextEdit editing(const std::string& text, float width, float indent = 2) {
    TextEdit e;
    e.set_rule(rule(width, indent), static_cast<std::uint64_t>(width * 100 + indent));
    e.sync(text);
    return e;
}

const std::string SAMPLE =
    "# 觀察：遠古與名人地址\n"
    "比特幣創世區塊\t1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa\n"
    "以太坊基金會\t0xde0B295669a9FD93d5F28D9Ec85E40f4cb697BAe\n";

}  // namespace

TEST(TextLayout, LinesBreakAtTheWidthAndContinuationsAreSetIn) {
    struct Case {
        const char* what;
        std::string text;
        float width, indent;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"empty", "", 10, 2, {""}},
        {"a final line feed ends in an empty line", "ab\n", 10, 2, {"ab", ""}},
        {"an empty line between", "a\n\nb", 10, 2, {"a", "", "b"}},
        {"a note and its address: the address below, set in", "note\taddress", 12, 2, {"note", "»address"}},
        {"a word longer than a line is cut; its rest has the indent's less room", "abcdefghij", 4, 1,
         {"abcd", "»efg", "»hij"}},
        {"Chinese breaks between characters", "比特幣創世區塊", 6, 2, {"比特幣", "»創世", "»區塊"}},
        {"blanks at a break hang, trailing blanks stay on the line", "ab cd  ", 3, 1, {"ab", "»cd  "}},
        {"no room for the indent", "abcdef", 2, 2, {"ab", "»cd", "»ef"}},
    };
    for (const Case& c : cases) {
        TextLayout layout;
        layout.lay_out(c.text, rule(c.width, c.indent));
        EXPECT_EQ(shown(c.text, layout), c.lines) << c.what;
        EXPECT_EQ(layout.indent(), c.width > c.indent ? c.indent : 0) << c.what << ": continuations set in";
    }
}

// Edits anywhere (inside a line, across lines, adding and removing line feeds, at either end)
// leave the same lines as laying out the whole text again.
TEST(TextLayout, EditsAgreeWithAFreshLayout) {
    std::mt19937 random(35);
    const std::vector<std::string> pieces = {"a", "備註", "\t", " ", "\n", "0xde0B295669a9FD93", "比特幣創世區塊 1A1z", "\n\n", ""};
    std::string text = SAMPLE;
    for (float width : {14.0f, 40.0f}) {
        TextLayout layout;
        layout.lay_out(text, rule(width));
        for (int step = 0; step < 400; ++step) {
            std::size_t at = random() % (text.size() + 1);
            while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
            std::size_t removed = std::min<std::size_t>(random() % 12, text.size() - at);
            while (at + removed < text.size() && (static_cast<unsigned char>(text[at + removed]) & 0xC0) == 0x80)
                ++removed;
            const std::string& inserted = pieces[random() % pieces.size()];
            text.replace(at, removed, inserted);
            layout.update(text, at, removed, inserted.size(), rule(width));
            TextLayout fresh;
            fresh.lay_out(text, rule(width));
            ASSERT_EQ(layout.lines(), fresh.lines()) << "step " << step << " at " << at << " width " << width;
        }
    }
}

// A tap puts the caret at the nearest character boundary of the line tapped; past a line's end
// at that end; below the last line on the last line. What is typed lands there.
TEST(TextEdit, TypingLandsWhereTheTapWas) {
    struct Case {
        const char* what;
        float x, y;
        std::string typed;
        std::string text;
        std::size_t line;  // the line the caret shows on afterwards
    };
    const float lh = 10;
    const std::vector<Case> cases = {
        {"past the end of line 3", 200, 25, "\n冷 bc1q", SAMPLE.substr(0, SAMPLE.size() - 1) + "\n冷 bc1q\n", 3},
        {"the start of line 1", 0.2f, 5, "Z", "Z" + SAMPLE, 0},
        {"nearer the second character's far side", 3.6f, 5, "Z", "# 觀Z察：遠古與名人地址" + SAMPLE.substr(SAMPLE.find('\n')), 0},
        {"below the last line: on the empty last line", 50, 95, "Z", SAMPLE + "Z", 3},
    };
    for (const Case& c : cases) {
        TextEdit e = editing(SAMPLE, 200);
        e.tap(c.x, c.y, lh, false);
        e.insert(c.typed, true);
        EXPECT_EQ(e.text(), c.text) << c.what;
        EXPECT_EQ(e.caret_line(), c.line) << c.what;
    }

    // On a narrow box the address goes below its note, set in: a tap past the note's end types
    // onto the note's line, a tap at the address's start (after the indent) before the address.
    TextEdit e = editing("以太坊基金會\t0xde0B295669a9", 20, 2);
    ASSERT_EQ(shown(e.text(), e.layout()), (std::vector<std::string>{"以太坊基金會", "»0xde0B295669a9"}));
    e.tap(19, 5, lh, false);
    e.insert("X", true);
    EXPECT_EQ(e.text(), "以太坊基金會X\t0xde0B295669a9");
    EXPECT_EQ(e.caret_line(), 0u);
    e.tap(2.2f, 15, lh, false);
    e.insert("Y", true);
    EXPECT_EQ(e.text(), "以太坊基金會X\tY0xde0B295669a9");

    // A word cut without a blank: the end of the upper line is the start of the lower one, and
    // the caret stays on the line tapped.
    TextEdit cut = editing("abcdefghij", 4, 1);
    cut.tap(30, 5, lh, false);
    EXPECT_EQ(cut.caret(), 4u);
    EXPECT_EQ(cut.caret_line(), 0u);
    cut.move(CaretMove::Right, false);
    cut.move(CaretMove::Left, false);
    EXPECT_EQ(cut.caret_line(), 1u) << "stepped to, the position shows at the start of the lower line";
}

TEST(TextEdit, KeysMoveTheCaret) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t from;
        CaretMove move;
        std::size_t to;
    };
    const std::string family = "a👨\u200D👩\u200D👧b";  // one character of three emoji joined
    const std::string heart = "x❤\uFE0Fy";
    const std::vector<Case> cases = {
        {"right over a joined emoji", family, 1, CaretMove::Right, family.size() - 1},
        {"left over a joined emoji", family, family.size() - 1, CaretMove::Left, 1},
        {"right over a variation selector", heart, 1, CaretMove::Right, heart.size() - 1},
        {"word right: to the next word's start", "note\t1A1z more", 0, CaretMove::WordRight, 5},
        {"word right over punctuation", "a,b", 0, CaretMove::WordRight, 1},
        {"word left: to the word's start", "note\t1A1z more", 9, CaretMove::WordLeft, 5},
        {"word left over a line feed", "ab\ncd", 3, CaretMove::WordLeft, 2},
        {"home: the line's start", "ab\ncdef", 6, CaretMove::LineStart, 3},
        {"end: before the line feed", "ab\ncdef\ng", 4, CaretMove::LineEnd, 7},
        {"down keeps the column", "abcd\nxy\nklmn", 3, CaretMove::Down, 7},
        {"up on the first line: the text's start", "abcd\nef", 2, CaretMove::Up, 0},
        {"down on the last line: the text's end", "abcd\nef", 6, CaretMove::Down, 7},
        {"ctrl+end", "abcd\nef", 1, CaretMove::TextEnd, 7},
    };
    for (const Case& c : cases) {
        TextEdit e = editing(c.text, 100);
        e.move(CaretMove::TextStart, false);
        for (std::size_t i = 0; e.caret() < c.from && i < c.text.size(); ++i) e.move(CaretMove::Right, false);
        ASSERT_EQ(e.caret(), c.from) << c.what;
        e.move(c.move, false);
        EXPECT_EQ(e.caret(), c.to) << c.what;
    }

    // Up and Down come back to the column they left, across a shorter line.
    TextEdit e = editing("abcd\nxy\nklmn", 100);
    e.tap(3, 5, 10, false);
    e.move(CaretMove::Down, false);
    EXPECT_EQ(e.caret(), 7u);
    e.move(CaretMove::Down, false);
    EXPECT_EQ(e.caret(), 11u);
}

TEST(TextEdit, SelectionAndErasing) {
    TextEdit e = editing("冷錢包 bc1qar0 rest", 100);
    e.select_word(9, 5, 10);  // on "bc1qar0"
    EXPECT_EQ(e.selected_text(), "bc1qar0");
    e.insert("TWd4", true);
    EXPECT_EQ(e.text(), "冷錢包 TWd4 rest");
    e.select_word(1, 5, 10);  // the note, a run of Chinese
    EXPECT_EQ(e.selected_text(), "冷錢包");
    e.collapse();
    EXPECT_FALSE(e.has_selection());
    EXPECT_EQ(e.caret(), std::string("冷錢包").size());

    e.move(CaretMove::TextEnd, false);
    EXPECT_TRUE(e.erase_back(true));
    EXPECT_EQ(e.text(), "冷錢包 TWd4 ");
    e.move(CaretMove::TextStart, false);
    EXPECT_TRUE(e.erase_forward(false));
    EXPECT_EQ(e.text(), "錢包 TWd4 ");
    e.select_all();
    EXPECT_TRUE(e.erase_back(false));
    EXPECT_EQ(e.text(), "");
    EXPECT_FALSE(e.erase_back(false));
}

// A flag (two regional indicators) and a keycap (digit, U+FE0F, U+20E3) are one character to
// Backspace, Delete and the arrows, as joined emoji are; flags side by side pair up from the
// start.
TEST(TextEdit, FlagsAndKeycapsAreOneCharacter) {
    const std::string tw = "🇹🇼", jp = "🇯🇵", one = "1\uFE0F\u20E3", hash = "#\u20E3";
    struct Case {
        const char* what;
        std::string text;
        std::size_t caret;  // bytes
        enum { Back, Forward, Left, Right } key;
        std::string text_after;
        std::size_t caret_after;
    };
    const std::vector<Case> cases = {
        {"backspace after a flag", "A" + tw, 1 + tw.size(), Case::Back, "A", 1},
        {"backspace after the second of two flags", tw + jp, 2 * tw.size(), Case::Back, tw, tw.size()},
        {"delete before a flag", tw + "B", 0, Case::Forward, "B", 0},
        {"left over a flag", "A" + tw, 1 + tw.size(), Case::Left, "A" + tw, 1},
        {"right over two flags, one at a time", tw + jp, 0, Case::Right, tw + jp, tw.size()},
        {"backspace after a keycap", "x" + one, 1 + one.size(), Case::Back, "x", 1},
        {"backspace after a keycap without its selector", hash + hash, 2 * hash.size(), Case::Back, hash, hash.size()},
        {"delete before a keycap", one + "y", 0, Case::Forward, "y", 0},
        {"left over a keycap", "x" + one, 1 + one.size(), Case::Left, "x" + one, 1},
    };
    for (const Case& c : cases) {
        TextEdit e = editing(c.text, 100);
        e.move(CaretMove::TextEnd, false);
        if (c.caret == 0) e.move(CaretMove::TextStart, false);
        ASSERT_EQ(e.caret(), c.caret) << c.what;
        switch (c.key) {
            case Case::Back: EXPECT_TRUE(e.erase_back(false)) << c.what; break;
            case Case::Forward: EXPECT_TRUE(e.erase_forward(false)) << c.what; break;
            case Case::Left: e.move(CaretMove::Left, false); break;
            case Case::Right: e.move(CaretMove::Right, false); break;
        }
        EXPECT_EQ(e.text(), c.text_after) << c.what;
        EXPECT_EQ(e.caret(), c.caret_after) << c.what;
    }
}

// Typing is taken back a run at a time, Backspace likewise; the program's own change of the
// text ends the history.
TEST(TextEdit, UndoAndRedo) {
    TextEdit e = editing("ab", 100);
    e.move(CaretMove::TextEnd, false);
    for (const char* c : {"c", "d", "e"}) e.insert(c, true);
    e.insert("\n", false);
    e.insert("f", true);
    EXPECT_EQ(e.text(), "abcde\nf");
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "abcde\n");
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "abcde");
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "ab");
    EXPECT_EQ(e.caret(), 2u);
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(e.text(), "abcde");
    e.erase_back(false);
    e.erase_back(false);
    EXPECT_EQ(e.text(), "abc");
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "abcde");
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(e.text(), "abc");
    EXPECT_FALSE(e.redo()) << "the erasing ended the history of what was undone before it";

    e.sync("程式改的");
    EXPECT_FALSE(e.undo());
    EXPECT_EQ(e.text(), "程式改的");
}

// The caller's copy of the text takes the edits as they are made, and ends up the same.
TEST(TextEdit, SplicesKeepTheCallersCopy) {
    std::mt19937 random(38);
    std::string copy = SAMPLE;
    TextEdit e = editing(copy, 16);
    for (int step = 0; step < 300; ++step) {
        e.tap(static_cast<float>(random() % 30), static_cast<float>(random() % 80), 10, random() % 4 == 0);
        switch (random() % 6) {
            case 0: e.insert(step % 2 ? "備" : "x\n", true); break;
            case 1: e.insert("貼上的一段 0xde0B\n", false); break;
            case 2: e.erase_back(random() % 2 == 0); break;
            case 3: e.erase_forward(random() % 2 == 0); break;
            case 4: e.undo(); break;
            default: e.redo(); break;
        }
        for (const TextEdit::Splice& s : e.take_splices()) copy.replace(s.at, s.removed, s.inserted);
        ASSERT_EQ(copy, e.text()) << "step " << step;
    }
}

// The program changes the text between frames: appended lines are laid out as the whole text
// would be; the caret stays within what is left, without a selection.
TEST(TextEdit, SyncWithTheProgramsText) {
    TextEdit e = editing(SAMPLE, 16);
    e.move(CaretMove::TextEnd, false);
    EXPECT_FALSE(e.sync(SAMPLE));
    EXPECT_TRUE(e.sync(SAMPLE + SAMPLE));
    TextLayout fresh;
    fresh.lay_out(SAMPLE + SAMPLE, rule(16));
    EXPECT_EQ(e.layout().lines(), fresh.lines());
    EXPECT_EQ(e.caret(), SAMPLE.size());
    e.select_all();
    EXPECT_TRUE(e.sync("短"));
    EXPECT_FALSE(e.has_selection());
    EXPECT_EQ(e.caret(), std::string("短").size());
    e.move(CaretMove::TextEnd, false);
    EXPECT_TRUE(e.sync("長短"));
    EXPECT_EQ(e.caret(), 3u) << "a caret inside a character moves to its start";
}
