// Strict readers of the values a service's reply gives, shared by every balance adapter. A value
// reads only when it is written exactly as the service documents it: its JSON type, and for a
// text its prefix, sign and digits. Anything else reads as none, and the caller refuses the
// reply: a false zero would look like everything was moved out and ring the outflow alarm.
// The integer readers serve the record files too (store::lenient), whose numbers follow the
// same rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/int128.h"

namespace net::strict {

// A JSON integer (no fraction, no exponent) in the signed 64-bit range.
std::optional<std::int64_t> int64_of(const nlohmann::json* v);
// A JSON integer (no fraction, no exponent), not negative, within 64 bits.
std::optional<std::uint64_t> uint64_of(const nlohmann::json* v);
// The text of a JSON string; null for anything else.
const std::string* text_of(const nlohmann::json* v);

// A JSON-RPC number: "0x" (lower case, once) and then at least one hexadecimal digit of either
// case, nothing else; leading zeros may pad it (a 32-byte call result is written so), the value
// must fit 128 bits. No sign, no second prefix, no bare "0x".
std::optional<base::u128> hex_quantity(std::string_view text);
// A balance written in decimal: digits only (no sign, no space, at least one), at most the
// signed 128-bit maximum.
std::optional<base::i128> decimal_amount(std::string_view text);

}  // namespace net::strict
