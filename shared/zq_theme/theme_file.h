// The per-user theme file shared with the maker's other programs, and the "ZQ_THEME" override.
//
// The file is a JSON object mapping a program key to a theme index. Other programs own their
// members, so this one rewrites only its own and keeps every other member exactly as read; a file
// that exists but is not a JSON object is never overwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zq_theme {

// "ZQ_THEME" as an unsigned decimal number (optional "+", white space trimmed), unclamped.
std::optional<std::uint64_t> theme_env_override();
// The parsing rule of theme_env_override, on a given text.
std::optional<std::uint64_t> parse_theme_override(std::string_view text);

// $APPDATA/TolvernUI/theme.json, else $XDG_CONFIG_HOME (default ~/.config)/TolvernUI/theme.json;
// none when neither a config home nor a home folder is known.
std::optional<std::filesystem::path> theme_file_path();

// This program's key: the executable's stem without trailing "(翡翠款)" / "(珊瑚款)", or "app".
std::string theme_app_key();
// The key rule applied to a file name.
std::string theme_key_from_file_name(std::string_view file_name);

using ThemeEntries = std::vector<std::pair<std::string, std::int64_t>>;

// The integer members of the file, in file order; empty when there is no file or it is unusable.
ThemeEntries read_theme_file();
// The same rule on a file's text.
ThemeEntries parse_theme_text(std::string_view text);

// Makes min(index, 3) current and saves it (unless "ZQ_THEME" holds a number or there is no path).
void set_theme(std::uint64_t index);

// Saves `index` for `key` into the file at `path`, keeping every other member. The result is an
// error text when nothing was written (the existing file is not a JSON object, or writing failed).
std::optional<std::string> save_theme_choice(const std::filesystem::path& path, const std::string& key,
                                             std::uint64_t index);

// The start-up choice: the override, else this program's stored entry (negative as 0), else 3;
// stored (clamped) in current_theme and returned. Writes nothing.
std::uint64_t choose_startup_theme();

}  // namespace zq_theme
