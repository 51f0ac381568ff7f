// The one nesting guard every JSON reader applies before parsing: service replies, record
// files and the shared theme file alike. The parser itself copes with any depth, but copying,
// comparing or printing a parsed value recurses once per level, so a hostile text nested
// thousands deep would exhaust the stack long after it was read.
#pragma once

#include <string_view>

namespace net {

// Deepest nesting of arrays and objects any JSON text we read may have.
inline constexpr int MAX_JSON_DEPTH = 128;

// False when the text opens more than `limit` arrays or objects inside one another (brackets
// inside strings do not count). Says nothing else about whether the text is valid JSON.
bool json_nesting_within(std::string_view text, int limit = MAX_JSON_DEPTH);

}  // namespace net
