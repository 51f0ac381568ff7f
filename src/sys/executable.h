// Where the running program's file is and when it was last changed.
#pragma once

#include <filesystem>
#include <optional>

namespace sys {

// Full path of the running executable; none when the system does not say.
std::optional<std::filesystem::path> executable_path();

// A path that starts the running program's own file again, even when that file has been replaced
// or removed since it started (an update while it runs), so a copy started from it is always the
// same program.
std::filesystem::path running_program();

struct LocalDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
};

// Last-modification date of a file in local time; none when it cannot be read.
std::optional<LocalDate> file_modified_local_date(const std::filesystem::path& path);

}  // namespace sys
