/*
 * Keeps its own copy of a text together with a wrapped layout of visual lines, a caret and anchor,
 * and undo and redo stacks. sync takes in the caller's text whole, and set_rule lays it out again
 * when the wrap key changes. Every edit goes through replace or undo/redo into apply, which
 * changes the copy, updates only the touched lines of the layout and records a splice.
 * take_splices then hands those splices over so the caller's string can repeat the same edits.
 * Caret steps are whole characters as character_end finds them, and each caret or text change
 * bumps version_ so a view can tell something moved.
 */
#include "app/widgets/text_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/utf8.h"

namespace app::ui {

namespace {

// Undo keeps the last steps up to these bounds; a huge paste may fill it alone.
constexpr std::size_t UNDO_STEPS = 400;
// 16u << 20 is 16 MiB; whichever bound is passed first drops the oldest steps.
constexpr std::size_t UNDO_BYTES = 16u << 20;

// Returns 0 at or past the end, so scans can run off the end without a separate check.
char32_t char_at(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    return base::utf8_next(text, pos);
}

// Clamps to the text's size, so repeated steps at the end stay there.
std::size_t next_char(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return text.size();
    base::utf8_next(text, pos);
    return pos;
}

// Code points that belong to the character before them: combining marks, variation selectors,
// skin tones, tag characters; after a zero-width joiner the next character belongs too.
bool continues_character(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool regional_indicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

}  // namespace

// Returns the offset just past the character starting at pos, or the text's size at the end. E.g.
// 'e' then U+0301: the mark continues it, so the result is past both; three regional indicators
// give a pair, and the third starts the next character.
std::size_t character_end(std::string_view text, std::size_t pos) {
    const char32_t first = char_at(text, pos);
    pos = next_char(text, pos);
    // A flag is a pair of regional indicators; pairs are counted from where the walk starts, a
    // character's start.
    if (regional_indicator(first) && regional_indicator(char_at(text, pos))) pos = next_char(text, pos);
    // A keycap's U+20E3 is among the marks that continue a character.
    while (pos < text.size()) {
        const char32_t c = char_at(text, pos);
        if (!continues_character(c)) break;
        pos = next_char(text, pos);
        // After a joiner the joined code point is taken whatever it is, and the loop goes on, so
        // marks on it belong too.
        if (c == 0x200D) pos = next_char(text, pos);
    }
    return pos;
}

namespace {

// Word motions and double-click selection stop where the class changes; Newline is kept apart so
// neither crosses a line break unawares.
enum class CharClass { Blank, Newline, Punct, Ideograph, Word };

CharClass class_of(char32_t c) {
    if (c == U'\n') return CharClass::Newline;
    if (c == U' ' || c == U'\t' || c == U'\r' || c == 0x3000) return CharClass::Blank;
    // The c != 0 guard keeps strchr from matching its own terminator, so the 0 char_at returns
    // past the end counts as Word; '_' is excluded so identifiers stay one word.
    if (c < 0x80) return (c != U'_' && std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^`{|}~", static_cast<int>(c)) && c != 0)
                             ? CharClass::Punct
                             : CharClass::Word;
    if ((c >= 0x3001 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
        (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) || (c >= 0x2010 && c <= 0x2027))
        return CharClass::Punct;
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0x20000 && c <= 0x3FFFF))
        return CharClass::Ideograph;
    return CharClass::Word;
}

}  // namespace

// Called every frame: an unchanged text costs one compare. Any other change replaces the copy and
// clears the undo history, whose offsets would no longer fit. E.g. own "ab", caller "abc":
// appended, so only one inserted byte at offset 2 is laid out.
bool TextEdit::sync(const std::string& text) {
    if (laid_out_ && text.size() == text_.size() && std::memcmp(text.data(), text_.data(), text.size()) == 0)
        return false;
    // Appended to (a file read, a picture's addresses, the sample list): only the new lines are
    // laid out.
    const bool appended = laid_out_ && text.size() > text_.size() &&
                          std::memcmp(text.data(), text_.data(), text_.size()) == 0;
    const std::size_t old_size = text_.size();
    // Room to type in: growing a text of megabytes by a character would otherwise move all of
    // it to new memory.
    text_.reserve(text.size() + text.size() / 8 + 256);
    text_ = text;
    // Splices not yet taken describe edits to the replaced text.
    splices_.clear();
    if (appended) layout_.update(text_, old_size, 0, text_.size() - old_size, rule_);
    else layout_.lay_out(text_, rule_);
    laid_out_ = true;
    undo_.clear();
    redo_.clear();
    undo_bytes_ = 0;
    // The caret stays on a character boundary within the text.
    std::size_t pos = std::min(caret_, text_.size());
    while (pos > 0 && pos < text_.size() && (static_cast<unsigned char>(text_[pos]) & 0xC0) == 0x80) --pos;
    caret_ = anchor_ = pos;
    upper_ = false;
    goal_x_ = -1;
    ++version_;
    return true;
}

// The rule is always stored, its advance function included, but the text is laid out again only
// when the key differs; the goal column is dropped since x positions may have moved.
void TextEdit::set_rule(const WrapRule& rule, std::uint64_t key) {
    rule_ = rule;
    if (laid_out_ && key == key_) return;
    key_ = key;
    layout_.lay_out(text_, rule_);
    laid_out_ = true;
    goal_x_ = -1;
}

std::pair<std::size_t, std::size_t> TextEdit::selection() const {
    return {std::min(caret_, anchor_), std::max(caret_, anchor_)};
}

std::string TextEdit::selected_text() const {
    auto [first, last] = selection();
    return text_.substr(first, last - first);
}

// Sums advances from the line's start up to pos; the cost grows with the line's length, not the
// text's.
float TextEdit::x_of(std::size_t k, std::size_t pos) const {
    const VisualLine& line = layout_.lines()[k];
    float x = 0;
    for (std::size_t i = line.begin; i < pos && i < text_.size();) x += rule_.advance(base::utf8_next(text_, i));
    return x;
}

float TextEdit::line_indent(std::size_t k) const { return layout_.lines()[k].continued ? layout_.indent() : 0.0f; }

// On a hard line break the result is the '\n' itself (the next line's begin less one); on the last
// line it is the text's size.
std::size_t TextEdit::line_end(std::size_t k) const {
    const auto& lines = layout_.lines();
    if (k + 1 >= lines.size()) return text_.size();
    // Before the blanks a soft break leaves at the line's end: what is typed there shows on this
    // line, not at the start of the next.
    return lines[k + 1].continued ? lines[k].end : lines[k + 1].begin - 1;
}

// Marks the case for set_caret's upper flag: pos is both where line k stops and where continued
// line k+1 begins, so the offset alone cannot tell the lines apart.
bool TextEdit::ends_line(std::size_t k, std::size_t pos) const {
    const auto& lines = layout_.lines();
    return k + 1 < lines.size() && lines[k + 1].continued && pos == lines[k + 1].begin;
}

// Walks whole characters and returns the one whose left half holds x. E.g. widths 8 and 8, x = 11:
// the first fails 11 < 4, the second passes 11 < 12, so the result is the second's start; x past
// every character gives line_end.
std::size_t TextEdit::pos_at(std::size_t k, float x) const {
    const std::size_t stop = line_end(k);
    float at = 0;
    for (std::size_t i = layout_.lines()[k].begin; i < stop;) {
        const std::size_t next = step_right(i);
        float w = 0;
        for (std::size_t j = i; j < next;) w += rule_.advance(base::utf8_next(text_, j));
        if (x < at + w / 2) return i;
        at += w;
        // A character reaching past stop is not stepped over.
        i = std::min(next, stop);
    }
    return stop;
}

// Bumping the version makes text_box scroll the caret into sight and restart its blink.
void TextEdit::set_caret(std::size_t pos, bool extend, bool upper) {
    caret_ = std::min(pos, text_.size());
    if (!extend) anchor_ = caret_;
    upper_ = upper;
    ++version_;
}

void TextEdit::tap(float x, float y, float line_height, bool extend) {
    const auto& lines = layout_.lines();
    if (lines.empty()) return;
    const float row = line_height > 0 ? std::floor(y / line_height) : 0.0f;
    const std::size_t k = row <= 0 ? 0 : std::min(static_cast<std::size_t>(row), lines.size() - 1);
    const std::size_t pos = pos_at(k, x - line_indent(k));
    set_caret(pos, extend, ends_line(k, pos));
    goal_x_ = -1;
}

// Taps first so the caret is where the pointer is, then widens both ways over the run of that
// character's class.
void TextEdit::select_word(float x, float y, float line_height) {
    tap(x, y, line_height, false);
    std::size_t first = caret_, last = caret_;
    // At a line's end the word before the caret is meant.
    CharClass cls = class_of(char_at(text_, caret_));
    if (caret_ >= text_.size() || cls == CharClass::Newline) {
        if (caret_ == 0) return;
        first = step_left(caret_);
        cls = class_of(char_at(text_, first));
        // A tap past the end of an empty line selects nothing.
        if (cls == CharClass::Newline) return;
    }
    while (first > 0) {
        const std::size_t before = step_left(first);
        if (class_of(char_at(text_, before)) != cls) break;
        first = before;
    }
    while (last < text_.size() && class_of(char_at(text_, last)) == cls) last = step_right(last);
    anchor_ = first;
    caret_ = last;
    upper_ = true;
    ++version_;
}

void TextEdit::select_all() {
    anchor_ = 0;
    caret_ = text_.size();
    upper_ = false;
    ++version_;
}

void TextEdit::collapse() {
    if (anchor_ == caret_) return;
    anchor_ = caret_;
    ++version_;
}

std::size_t TextEdit::step_right(std::size_t pos) const { return character_end(text_, pos); }

// Cost is the length of the visual line holding pos - 1, not of the whole text.
std::size_t TextEdit::step_left(std::size_t pos) const {
    if (pos == 0) return 0;
    // Characters are found walking forward from the start of the line shown: a step back from
    // the middle of a sequence could not tell where its character starts.
    std::size_t at = layout_.lines().empty() ? 0 : layout_.lines()[layout_.line_of(pos - 1)].begin;
    std::size_t last = at;
    while (at < pos) {
        last = at;
        at = step_right(at);
    }
    return last;
}

// Skips the run of the caret's class, then the blanks after it: in "ab  cd" from 0 the result is
// 4. A newline is a stop of its own.
std::size_t TextEdit::word_right(std::size_t pos) const {
    if (pos >= text_.size()) return text_.size();
    const CharClass cls = class_of(char_at(text_, pos));
    if (cls == CharClass::Newline) return step_right(pos);
    if (cls != CharClass::Blank)
        while (pos < text_.size() && class_of(char_at(text_, pos)) == cls) pos = step_right(pos);
    while (pos < text_.size() && class_of(char_at(text_, pos)) == CharClass::Blank) pos = step_right(pos);
    return pos;
}

// In "ab\n  cd", from 5 the blanks are skipped back to 3 and the newline stops there, at the
// line's start; from 3 itself the newline is crossed, to 2.
std::size_t TextEdit::word_left(std::size_t pos) const {
    const std::size_t from = pos;
    while (pos > 0 && class_of(char_at(text_, step_left(pos))) == CharClass::Blank) pos = step_left(pos);
    if (pos == 0) return 0;
    const CharClass cls = class_of(char_at(text_, step_left(pos)));
    if (cls == CharClass::Newline) return pos == from ? step_left(pos) : pos;
    while (pos > 0 && class_of(char_at(text_, step_left(pos))) == cls) pos = step_left(pos);
    return pos;
}

// Vertical moves return early so goal_x_ survives: passing through a short line does not lose the
// column for the lines after it. Up on the first line goes to the text's start, Down on the last
// to its end.
void TextEdit::move(CaretMove m, bool extend, std::size_t page_lines) {
    const auto& lines = layout_.lines();
    // Without Shift, Left and Right first fold the selection onto its side.
    if (!extend && has_selection() && (m == CaretMove::Left || m == CaretMove::Right)) {
        auto [first, last] = selection();
        set_caret(m == CaretMove::Left ? first : last, false);
        goal_x_ = -1;
        return;
    }
    const std::size_t k = caret_line();
    switch (m) {
        case CaretMove::Left: set_caret(step_left(caret_), extend); break;
        case CaretMove::Right: set_caret(step_right(caret_), extend); break;
        case CaretMove::WordLeft: set_caret(word_left(caret_), extend); break;
        case CaretMove::WordRight: set_caret(word_right(caret_), extend); break;
        case CaretMove::LineStart: set_caret(lines[k].begin, extend); break;
        case CaretMove::LineEnd: set_caret(line_end(k), extend, ends_line(k, line_end(k))); break;
        case CaretMove::TextStart: set_caret(0, extend); break;
        case CaretMove::TextEnd: set_caret(text_.size(), extend); break;
        case CaretMove::Up:
        case CaretMove::Down: {
            // The goal includes the indent, so the caret keeps its place on screen between a
            // continuation and a line that is not one.
            const float goal = goal_x_ >= 0 ? goal_x_ : line_indent(k) + x_of(k, caret_);
            const std::size_t step = std::max<std::size_t>(page_lines, 1);
            std::size_t target;
            if (m == CaretMove::Up) {
                if (k == 0) {
                    set_caret(0, extend);
                    break;
                }
                target = k >= step ? k - step : 0;
            } else {
                if (k + 1 >= lines.size()) {
                    set_caret(text_.size(), extend);
                    break;
                }
                target = std::min(k + step, lines.size() - 1);
            }
            const std::size_t pos = pos_at(target, goal - line_indent(target));
            set_caret(pos, extend, ends_line(target, pos));
            goal_x_ = goal;
            return;
        }
    }
    goal_x_ = -1;
}

// Each change reaches the copy, the layout and the caller in the same order as it happens; undo
// and redo come this way too.
void TextEdit::apply(std::size_t at, std::size_t count, std::string_view s) {
    text_.replace(at, count, s);
    layout_.update(text_, at, count, s.size(), rule_);
    splices_.push_back({at, count, std::string(s)});
}

// Merges runs so undo takes back words, not letters. Typing "a" at 5 then "b" at 6 becomes one
// step inserting "ab" at 5. Backspaces removing "b" at 5 then "a" at 4 become one step removing
// "ab" at 4. A merged step keeps its first caret, so undo returns there.
void TextEdit::remember(Step step) {
    redo_.clear();
    if (!undo_.empty()) {
        Step& last = undo_.back();
        const bool typing = step.kind == StepKind::Typing && last.kind == StepKind::Typing && step.removed.empty() &&
                            last.removed.empty() && step.at == last.at + last.inserted.size() &&
                            step.inserted.find('\n') == std::string::npos;
        const bool erasing = step.kind == StepKind::Backspace && last.kind == StepKind::Backspace &&
                             step.inserted.empty() && last.inserted.empty() && step.at + step.removed.size() == last.at;
        if (typing) {
            last.inserted += step.inserted;
            undo_bytes_ += step.inserted.size();
            return;
        }
        if (erasing) {
            last.removed.insert(0, step.removed);
            last.at = step.at;
            undo_bytes_ += step.removed.size();
            return;
        }
    }
    undo_bytes_ += step.removed.size() + step.inserted.size();
    undo_.push_back(std::move(step));
    // At least the newest step stays, even if it alone is over UNDO_BYTES.
    while (undo_.size() > 1 && (undo_.size() > UNDO_STEPS || undo_bytes_ > UNDO_BYTES)) {
        undo_bytes_ -= undo_.front().removed.size() + undo_.front().inserted.size();
        undo_.pop_front();
    }
}

// An empty replacement of nothing is no step. The removed text is copied before apply overwrites
// it.
bool TextEdit::replace(std::size_t at, std::size_t count, std::string_view s, StepKind kind) {
    if (count == 0 && s.empty()) return false;
    Step step{at, text_.substr(at, count), std::string(s), caret_, anchor_, kind};
    apply(at, count, s);
    remember(std::move(step));
    set_caret(at + s.size(), false);
    goal_x_ = -1;
    return true;
}

// An empty s deletes the selection, which is how cut and typing over a selection clear it.
bool TextEdit::insert(std::string_view s, bool typing) {
    auto [first, last] = selection();
    return replace(first, last - first, s, typing ? StepKind::Typing : StepKind::Other);
}

bool TextEdit::erase_back(bool word) {
    if (has_selection()) return insert({});
    if (caret_ == 0) return false;
    // Backspace steps start where their removal begins, the offset remember compares for merging.
    const std::size_t from = word ? word_left(caret_) : step_left(caret_);
    return replace(from, caret_ - from, {}, StepKind::Backspace);
}

bool TextEdit::erase_forward(bool word) {
    if (has_selection()) return insert({});
    if (caret_ >= text_.size()) return false;
    const std::size_t to = word ? word_right(caret_) : step_right(caret_);
    return replace(caret_, to - caret_, {}, StepKind::Other);
}

// The caller must apply these in order: each splice's offsets are in the text as the splices
// before it left it.
std::vector<TextEdit::Splice> TextEdit::take_splices() {
    std::vector<Splice> out;
    out.swap(splices_);
    return out;
}

// Puts back the removed text where the inserted text was and restores the caret and anchor from
// before the step.
bool TextEdit::undo() {
    if (undo_.empty()) return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    undo_bytes_ -= step.removed.size() + step.inserted.size();
    apply(step.at, step.inserted.size(), step.removed);
    caret_ = std::min(step.caret_before, text_.size());
    anchor_ = std::min(step.anchor_before, text_.size());
    upper_ = false;
    goal_x_ = -1;
    ++version_;
    redo_.push_back(std::move(step));
    return true;
}

// Re-applies the step; undo_bytes_ grows without trimming, so the bounds are checked again only at
// the next remember.
bool TextEdit::redo() {
    if (redo_.empty()) return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    apply(step.at, step.removed.size(), step.inserted);
    set_caret(step.at + step.inserted.size(), false);
    goal_x_ = -1;
    undo_bytes_ += step.removed.size() + step.inserted.size();
    undo_.push_back(std::move(step));
    return true;
}

}  // namespace app::ui
