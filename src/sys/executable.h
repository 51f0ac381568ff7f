// Where the running program's file is and when it was last changed.
#pragma once

#include <filesystem>
#include <optional>

namespace sys {

// Full path of the running executable; none when the system does not say.
std::optional<std::filesystem::path> executable_path();

struct LocalDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
};

// Last-modification date of a file in local time; none when it cannot be read.
std::optional<LocalDate> file_modified_local_date(const std::filesystem::path& path);

}  // namespace sys
