// What a multi-line text field does with the taps, drags and keys it gets: a caret and a
// selection on the lines it shows (text_layout.h), edits, and their undo. The caret goes where
// the user tapped, on the line tapped (past a line's end: to that end); the lines shown are the
// lines edited, so what is seen is what is typed into. Pure: the field (text_box.h) reads the
// input and draws, the caller measures the characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/widgets/text_layout.h"

namespace app::ui {

// Where the character that starts at `pos` ends: a user sees one character, and Backspace,
// Delete and the caret step over it whole: a letter with its combining marks, an emoji with its
// variation selector, skin tone and joined parts, a flag (two regional indicators), a keycap
// (digit, "#" or "*", U+FE0F, U+20E3). UTF-8.
std::size_t character_end(std::string_view text, std::size_t pos);

enum class CaretMove { Left, Right, WordLeft, WordRight, Up, Down, LineStart, LineEnd, TextStart, TextEnd };

class TextEdit {
public:
    // The text to edit: when it is not the one edited last (the program changed it), the edit
    // takes it over; the caret stays where it was as far as the text still reaches, the
    // selection and the undo steps go. True when it changed.
    bool sync(const std::string& text);
    // The layout rule; the lines are laid out again when `key` (what the measures depend on:
    // the font, its size and glyphs, the width) differs from the last one.
    void set_rule(const WrapRule& rule, std::uint64_t key);

    const std::string& text() const { return text_; }
    const TextLayout& layout() const { return layout_; }

    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    bool has_selection() const { return caret_ != anchor_; }
    // [first, last) of the selection.
    std::pair<std::size_t, std::size_t> selection() const;
    std::string selected_text() const;
    // The line the caret shows on.
    std::size_t caret_line() const { return layout_.line_of(caret_, upper_); }
    // Distance from line k's start (the indent left out) to a position on it.
    float x_of(std::size_t k, std::size_t pos) const;
    // Where line k starts on screen, from the text's left edge: 0, or the indent of a continuation.
    float line_indent(std::size_t k) const;

    // Changes whenever the caret or the text does: the field then shows the caret at once and
    // keeps it in sight.
    std::uint64_t version() const { return version_; }

    // A tap at a point of the text (from its top-left corner; lines `line_height` apart): the
    // caret goes to the nearest character boundary of the tapped line. `extend` keeps the
    // selection's other end (Shift, or a drag).
    void tap(float x, float y, float line_height, bool extend);
    // A double tap: the word (or run of blanks, or of punctuation) at the point is selected.
    void select_word(float x, float y, float line_height);
    void select_all();
    void collapse();  // the selection goes, the caret stays
    void move(CaretMove m, bool extend, std::size_t page_lines = 1);

    // Edits, in place of the selection when there is one; true when the text changed. Typing
    // joins the undo step of the typing before it, so one undo takes back a word or a line.
    bool insert(std::string_view s, bool typing = false);
    bool erase_back(bool word);     // Backspace (Ctrl: to the word's start)
    bool erase_forward(bool word);  // Delete (Ctrl: to the next word)
    bool undo();
    bool redo();

    // The edits made since the last call, in order: `removed` bytes at `at` gave way to `inserted`.
    // The field makes them to its caller's copy of the text too.
    struct Splice {
        std::size_t at = 0, removed = 0;
        std::string inserted;
    };
    std::vector<Splice> take_splices();

private:
    enum class StepKind { Other, Typing, Backspace };
    struct Step {
        std::size_t at = 0;
        std::string removed, inserted;
        std::size_t caret_before = 0, anchor_before = 0;
        StepKind kind = StepKind::Other;
    };

    // Where a tap past line k's end, or End, puts the caret.
    std::size_t line_end(std::size_t k) const;
    // Whether a position on line k is the end of it that is also the start of the next line (a
    // break without a blank): the caret there shows on line k.
    bool ends_line(std::size_t k, std::size_t pos) const;
    std::size_t pos_at(std::size_t k, float x) const;
    void set_caret(std::size_t pos, bool extend, bool upper = false);
    std::size_t step_right(std::size_t pos) const;
    std::size_t step_left(std::size_t pos) const;
    std::size_t word_right(std::size_t pos) const;
    std::size_t word_left(std::size_t pos) const;
    bool replace(std::size_t at, std::size_t count, std::string_view s, StepKind kind);
    void apply(std::size_t at, std::size_t count, std::string_view s);
    void remember(Step step);

    std::string text_;
    TextLayout layout_;
    WrapRule rule_{0, 0, [](char32_t) { return 0.0f; }};
    std::uint64_t key_ = 0;
    bool laid_out_ = false;
    std::size_t caret_ = 0, anchor_ = 0;
    bool upper_ = false;          // the caret at a soft break shows at the end of the line above
    float goal_x_ = -1;           // kept over Up and Down, so the caret comes back to its column
    std::uint64_t version_ = 0;
    std::deque<Step> undo_, redo_;
    std::vector<Splice> splices_;
    std::size_t undo_bytes_ = 0;
};

}  // namespace app::ui
