// "history.json" is by far the largest record file (about 18 MB at its limits) and is read and
// rewritten on the UI thread after every query run, so it has a reader and writer of its own
// instead of going through a JSON tree. Both follow the general rules exactly: the reader accepts
// precisely the texts the general JSON reader accepts and applies the same per-element rules,
// and the writer produces the same bytes as the general writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/records.h"

namespace store::history_file {

// The history held in one file text (byte-order marks already removed); none when the text is
// not exactly one JSON value. A value that is not an object gives an empty history. With
// `with_daily` false the daily part is only checked, not kept.
std::optional<History> parse(std::string_view text, bool with_daily = true);

// The file text of a history; none when a text in it is not valid UTF-8 (the caller then goes
// the general way, which replaces such bytes).
std::optional<std::string> serialize(const History& history);

}  // namespace store::history_file
