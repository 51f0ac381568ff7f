// The self-test's own record folder under the system temporary folder.
#pragma once

#include <optional>
#include <string>

namespace selftest {

// The temporary folder joined with "ambervane_selftest_" and the process id.
std::string selftest_folder_path();

// Makes `path` a fresh, private folder: a leftover entry of that name (an earlier run's folder,
// a file, a symbolic link) is removed first without following links, then the folder is created
// with mode 0700 and checked to be a real directory owned by this user. Returns an error text
// when the folder could not be made safely; the caller must not use it then.
std::optional<std::string> prepare_private_folder(const std::string& path);

// Removes the folder and everything in it; errors are ignored. Symbolic links inside are
// removed as links, never followed.
void remove_folder(const std::string& path);

}  // namespace selftest
