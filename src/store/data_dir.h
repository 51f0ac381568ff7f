// Where the record files live.
#pragma once

#include <filesystem>
#include <optional>

namespace store {

// The folder name under the per-user data location.
inline constexpr const char* DATA_FOLDER_NAME = "青嵐-數位資產地址巡檢器";

// The override when one was set, else the default folder, worked out afresh on every call:
// $APPDATA/<name> when APPDATA is set, else $XDG_DATA_HOME (default ~/.local/share)/<name>,
// and the temporary folder only when no home folder is known.
std::filesystem::path data_dir();

// The default folder alone, ignoring any override.
std::filesystem::path default_data_dir();

// The per-user cache folder: $XDG_CACHE_HOME/<name> (an absolute XDG_CACHE_HOME only), else
// ~/.cache/<name>; none when no home folder is known. Never the data folder: what is kept here
// may be deleted at any time.
std::optional<std::filesystem::path> cache_dir();

// Sets the process-wide override once; later calls change nothing. Thread-safe.
void set_data_dir(const std::filesystem::path& dir);

}  // namespace store
