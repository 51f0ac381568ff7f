// Where the running program's file is and when it was last changed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sys {

// Full path of the running executable; none when the system does not say.
std::optional<std::filesystem::path> executable_path();

// The words that start the running program's own file again, its own arguments to follow: the
// file itself, even when it has been replaced or removed since it started (an update while it
// runs), so a copy started from it is always the same program. Started through the dynamic
// loader ("ld.so PROGRAM ..."), the running file is the loader's: it is started again with the
// program's file, named as the system names the file this code was loaded from, while that
// file is still the one loaded; none when it is not, or the system does not say.
std::vector<std::string> running_program();

struct LocalDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
};

// Last-modification date of a file in local time; none when it cannot be read.
std::optional<LocalDate> file_modified_local_date(const std::filesystem::path& path);

}  // namespace sys
