#include "sys/executable.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

namespace sys {

std::optional<std::filesystem::path> executable_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || p.empty()) return std::nullopt;
    return p;
}

namespace {

// The file a mapping of this process was loaded from, as /proc/self/maps tells it.
struct MappedFile {
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};

// The file of the mapping that holds `address`; none when it is no file's, or the list cannot
// be read.
std::optional<MappedFile> file_mapped_at(std::uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // "start-end perms offset major:minor inode   path"; the path may hold spaces.
        unsigned long long start = 0, end = 0, inode = 0;
        unsigned major_number = 0, minor_number = 0;
        int path_at = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %x:%x %llu %n", &start, &end, &major_number, &minor_number,
                        &inode, &path_at) != 5)
            continue;
        if (address < start || address >= end) continue;
        if (inode == 0 || path_at <= 0 || static_cast<std::size_t>(path_at) >= line.size() || line[path_at] != '/')
            return std::nullopt;
        return MappedFile{makedev(major_number, minor_number), static_cast<ino_t>(inode), line.substr(path_at)};
    }
    return std::nullopt;
}

bool same_file(const struct stat& st, const MappedFile& file) {
    return st.st_dev == file.device && st.st_ino == file.inode;
}

}  // namespace

std::vector<std::string> running_program() {
    const std::string self = "/proc/self/exe";
    const auto own = file_mapped_at(reinterpret_cast<std::uintptr_t>(&file_mapped_at));
    struct stat exe {};
    // Started directly (or the system does not say otherwise): the running file itself.
    if (!own || ::stat(self.c_str(), &exe) != 0 || same_file(exe, *own)) return {self};
    // The loader's: it starts the program's file by the path it is mapped from, when the file
    // there is still the one loaded (a path of a file replaced or removed since names another,
    // or none).
    struct stat there {};
    if (::stat(own->path.c_str(), &there) != 0 || !same_file(there, *own)) return {};
    return {self, own->path};
}

std::optional<LocalDate> file_modified_local_date(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    std::tm tm{};
    time_t t = st.st_mtime;
    if (!::localtime_r(&t, &tm)) return std::nullopt;
    return LocalDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace sys
