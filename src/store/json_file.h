// The two primitives every record file goes through: a lenient reader and an atomic writer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/records.h"

namespace store {

// Parsed content of the file in the data folder, or none when it is missing, cannot be read or
// does not hold exactly one JSON value (leading byte-order marks and trailing blanks allowed)
// nested no deeper than net::MAX_JSON_DEPTH.
// A file that exists but cannot be parsed is moved aside to "{name}.unreadable" (replacing an
// older one), so the next save does not destroy it.
std::optional<nlohmann::json> read_json(const std::string& name);

// The elements of the file's array that `read_element` (JSON value → optional record) accepts,
// in order; a rejected element is skipped alone. Empty when the file is missing, unreadable or
// not an array.
template <class ReadElement>
auto read_json_list(const std::string& name, ReadElement read_element) {
    std::vector<typename decltype(read_element(std::declval<const nlohmann::json&>()))::value_type> out;
    auto value = read_json(name);
    if (!value || !value->is_array()) return out;
    for (const auto& element : *value) {
        if (auto record = read_element(element)) out.push_back(std::move(*record));
    }
    return out;
}

// Writes the value pretty-printed (sorted keys, 2-space indent, no byte-order mark, no final
// line end) through a temporary file that replaces the named file by a rename.
WriteResult write_json(const std::string& name, const nlohmann::json& value);

// Exactly one JSON value nested no deeper than net::MAX_JSON_DEPTH, optionally followed by
// spaces, TABs, CRs and LFs; none otherwise.
std::optional<nlohmann::json> parse_json_text(std::string_view text);

// The exact text write_json stores for a value.
std::string json_text(const nlohmann::json& value);

// The building blocks of the two above, for a file with a reader and writer of its own:
// the file's bytes with leading byte-order marks removed (none when it cannot be read) ...
std::optional<std::string> read_file_text(const std::string& name);
// ... moving a file that could be read but not parsed aside to "{name}.unreadable" ...
void keep_unreadable(const std::string& name);
// ... and the atomic replacement of a file by the given bytes. A file it replaces keeps its
// permission bits; a new file gets the usual ones.
WriteResult write_text(const std::string& name, std::string_view text);

// The same replacement for a file anywhere (its folder must exist): a unique temporary file
// beside it, fsync, rename, then the folder synced. Every file the program writes goes this way.
WriteResult write_file_atomically(const std::filesystem::path& path, std::string_view text);

// Removes the temporary files that saves cut short (the program killed mid-save) left in the
// data folder: only files named as the writer names them ("{name}.{pid}-{n}.tmp") whose
// process is no longer running. Meant for start-up, after the data folder is fixed.
void remove_stale_temp_files();

}  // namespace store
