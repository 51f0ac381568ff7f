// Lenient readers over the services' JSON replies: a missing member or a member of another type
// never throws, it reads as absent and the caller takes its default.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/int128.h"

namespace txscan::jr {

using nlohmann::json;

// The member reached by following the keys through nested objects, or nullptr.
const json* path(const json& v, std::initializer_list<const char*> keys);

// The element's text, or none when it is absent or not a JSON string.
std::optional<std::string> text(const json* v);
inline std::string text_or(const json* v, std::string fallback) {
    auto t = text(v);
    return t ? *t : fallback;
}

// A JSON integer in the signed 64-bit range (a float or a larger integer does not count).
std::optional<std::int64_t> int64(const json* v);

// A block time in Unix seconds as a service gave it, or 0 ("no usable time") when there is none,
// it is not after the start of 1970, or it lies beyond what the time texts can show.
std::int64_t block_time(std::optional<std::int64_t> secs);

// Whether the element is the JSON value true / a JSON array / a JSON object.
bool is_true(const json* v);
bool is_array(const json* v);
bool is_object(const json* v);

// An unsigned decimal number of plain digits that fits in 128 bits.
std::optional<base::u128> decimal_u128(std::string_view s);

}  // namespace txscan::jr
