// Whole numbers typed as text, read by one rule wherever the user types one (the phone's editor,
// the desktop's drag fields): digits only, within the field's range, else refused with a reason
// the user can act on. A value rounded or moved into range without a word would save what the
// user did not type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// The whole numbers a field takes.
struct WholeRange {
    double min = 0, max = 0;
};

// The whole number a text holds: digits (full-width ones too) after an optional sign, blanks
// around them allowed. None for anything else: a decimal point, letters, separators.
std::optional<double> whole_number(std::string_view text);

// A number as the whole number it shows as (halves away from zero), in plain digits.
std::string whole_number_text(double value);

// "可填 {min}～{max}".
std::string whole_range_text(WholeRange range);

// Why a typed text is refused: "只能填整數，可填 …" when it is no whole number, "超出範圍，可填 …"
// when it lies outside the range; none when it is taken.
std::optional<std::string> whole_number_refusal(std::string_view text, WholeRange range);

}  // namespace app
