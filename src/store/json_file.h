// The two primitives every record file goes through: a lenient reader and an atomic writer.
#pragma once

#include <filesystem>
#include <functional>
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
// A file that exists but cannot be parsed is moved aside (see keep_unreadable), so the next save
// does not destroy it; one that cannot be read is left alone and not saved over.
std::optional<nlohmann::json> read_json(const std::string& name);

// How reading a record file's members went: not there or not readable (as read_json: nothing),
// a JSON value of another kind than the one asked for, or read.
enum class MembersRead { None, OtherValue, Read };

// Reads the file as read_json does, with the same bounds and refusals (a file that cannot be
// parsed is put aside), but hands each member of its top-level object (with its key) or each
// element of its top-level array (with an empty key) to `take` as soon as it is read: a file of
// hundreds of thousands of members never stands in memory as one document. Duplicate keys reach
// `take` in file order (the last one is what read_json keeps). What `take` was handed is of use
// only when Read comes back.
MembersRead read_json_members(const std::string& name, bool object,
                              const std::function<void(std::string&& key, nlohmann::json&& value)>& take);

// The same for an object whose members are, as a rule, strings without escapes or bytes outside
// ASCII (a snapshot of hundreds of thousands): each is handed to `take_text` as it is read, at a
// fraction of a parser's cost. A file of any other shape is read again by read_json_members
// (with `take`), after `start_over` has forgotten what `take_text` was handed.
MembersRead read_text_members(const std::string& name,
                              const std::function<void(std::string_view key, std::string_view text)>& take_text,
                              const std::function<void()>& start_over,
                              const std::function<void(std::string&& key, nlohmann::json&& value)>& take);

// The elements of the file's array that `read_element` (JSON value → optional record) accepts,
// in order; a rejected element is skipped alone. None when the file is missing, unreadable or
// not an array.
template <class ReadElement>
auto read_json_array(const std::string& name, ReadElement read_element)
    -> std::optional<std::vector<typename decltype(read_element(std::declval<const nlohmann::json&>()))::value_type>> {
    std::vector<typename decltype(read_element(std::declval<const nlohmann::json&>()))::value_type> out;
    const MembersRead read = read_json_members(name, false, [&](std::string&&, nlohmann::json&& element) {
        if (auto record = read_element(element)) out.push_back(std::move(*record));
    });
    if (read != MembersRead::Read) return std::nullopt;
    return out;
}

// The same, empty when the file is missing, unreadable or not an array.
template <class ReadElement>
auto read_json_list(const std::string& name, ReadElement read_element) {
    return read_json_array(name, read_element).value_or(typename decltype(read_json_array(name, read_element))::value_type{});
}

// Writes the value pretty-printed (sorted keys, 2-space indent, no byte-order mark, no final
// line end) through a temporary file that replaces the named file by a rename.
WriteResult write_json(const std::string& name, const nlohmann::json& value);

// Exactly one JSON value nested no deeper than net::MAX_JSON_DEPTH, optionally followed by
// spaces, TABs, CRs and LFs; none otherwise.
std::optional<nlohmann::json> parse_json_text(std::string_view text);

// The exact text write_json stores for a value.
std::string json_text(const nlohmann::json& value);
// Appends a text as json_text writes a string: in quotes, '"', '\\' and control characters
// escaped, the rest as it is. False for a text that is not well-formed UTF-8 (json_text
// replaces such bytes in a way of its own): what was appended is then of no use.
bool append_json_string(std::string& out, std::string_view text);

// The most a record file may hold; a bigger one is not read (and so not saved over).
inline constexpr std::size_t MAX_RECORD_FILE_BYTES = std::size_t{64} << 20;

// How reading one file went: read, not there, or there but not readable (with the reason).
struct FileRead {
    enum class Kind { Missing, Read, Failed } kind = Kind::Missing;
    std::string bytes;  // the whole file when read
    std::string why;    // ready-to-show reason when failed
};
// Reads a regular file of at most `max_bytes`. It never waits: a FIFO, a device or a folder in
// the file's place fails at once, as does a file over the limit. Only "no such file" is Missing.
FileRead read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

// The building blocks of the two above, for a file with a reader and writer of its own:
// the file's bytes with leading byte-order marks removed (none when missing or not readable;
// a file that is there but cannot be read is from then on never saved over) ...
std::optional<std::string> read_file_text(const std::string& name);
// ... moving a file that could be read but not parsed aside to "{name}.unreadable" (or
// ".unreadable.2" and on, never replacing one kept earlier; when it cannot be moved it is
// never saved over) ...
void keep_unreadable(const std::string& name);
// ... and the atomic replacement of a file by the given bytes. A file it replaces keeps its
// permission bits plus the owner's read and write; a new file gets the usual ones. A file that
// could not be read is refused, with the text that says why, and so is a text longer than
// MAX_RECORD_FILE_BYTES: the file would not be read back.
WriteResult write_text(const std::string& name, std::string_view text);
// Removes a record file, as a save of it would replace it (the folder synced after); a file
// already gone is no failure.
WriteResult remove_record_file(const std::string& name);

// What happened to record files this run, ready for the status line: files that could not be
// read (and are therefore not saved) and files put aside, in the order it happened.
struct RecordFileNotice {
    std::string text;
    bool not_saved = false;  // the file is left alone for the rest of the run
};
std::vector<RecordFileNotice> record_file_notices();
// Starts afresh, as a new run does (for tests that load several data folders in one process).
void forget_record_file_troubles();
// For tests that run where every file can be read (as root): reading the named record file fails
// with the operating system's error `err`; 0 lets it be read again.
void inject_read_error(const std::string& name, int err);
// For tests that watch which thread reads and writes record files, or slow the disk down: called
// with the file's name before each read and each write of a record file, on the thread that does
// it. An empty function removes it.
enum class RecordAccess { Read, Write };
void set_record_access_hook(std::function<void(const std::string& name, RecordAccess access)> hook);

// The same replacement for a file anywhere (its folder must exist): a unique temporary file
// beside it, fsync, rename, then the folder synced. Every file the program writes goes this way.
// A symbolic link is written through to its target, which keeps its place and the link; a link to
// a file that does not exist yet makes that file. A failure names the file ("存檔失敗（{name}）：…").
WriteResult write_file_atomically(const std::filesystem::path& path, std::string_view text);

// Removes the temporary files that saves cut short (the program killed mid-save) left in the
// data folder: only files named as the writer names them ("{name}.{pid}-{n}.tmp") whose
// process is no longer running. Meant for start-up, after the data folder is fixed.
void remove_stale_temp_files();
// The same in another folder; with `only_for`, only the temporary files of that file name.
void remove_stale_temp_files_in(const std::filesystem::path& dir, std::string_view only_for = {});

}  // namespace store
