// Lenient readers of single JSON values shared by the record loaders: each answers "none" for
// a missing member or a value of the wrong kind instead of throwing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/int128.h"

namespace store::lenient {

std::optional<std::string> string_of(const nlohmann::json* v);
std::optional<bool> bool_of(const nlohmann::json* v);
// Any JSON number, integers converted.
std::optional<double> number_of(const nlohmann::json* v);
// A JSON integer written without fraction or exponent that fits a signed 64-bit number.
std::optional<std::int64_t> int64_of(const nlohmann::json* v);
// A non-negative JSON integer written without fraction or exponent.
std::optional<std::uint64_t> uint64_of(const nlohmann::json* v);

// Optional leading '+' or '-', then decimal digits only, within the signed 128-bit range.
std::optional<base::i128> parse_signed_amount(std::string_view s);
// Appends the signed decimal text of an amount ("-" for negatives, no "+").
void append_amount(std::string& out, base::i128 value);

// A float for writing: the number, or null when it is not finite.
nlohmann::json finite_or_null(double v);

}  // namespace store::lenient
