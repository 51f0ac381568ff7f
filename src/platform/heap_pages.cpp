#include "platform/heap_pages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "sys/executable.h"

namespace platform {

namespace {

constexpr const char* TUNABLES = "GLIBC_TUNABLES";
// Set only across the restart, so that the restarted program knows what it has to take out, and
// whether the user had set the tunables at all.
constexpr const char* RESTARTED = "AMBERVANE_HEAP_RESTARTED";
constexpr std::string_view HUGE_PAGES = "glibc.malloc.hugetlb=1";
constexpr std::string_view TUNABLE_NAME = "glibc.malloc.hugetlb=";

// The kernel gives huge pages to memory that asks ("madvise"); "always" needs no asking and
// "never" would not give them.
bool huge_pages_on_request() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    return std::getline(in, modes) && modes.find("[madvise]") != std::string::npos;
}

// The running program's file by its own path (so that the restarted program keeps its name in the
// process list), while that path still names the same file.
std::optional<std::string> own_file() {
    const auto path = sys::executable_path();
    struct stat running {}, named {};
    if (!path || ::stat("/proc/self/exe", &running) != 0 || ::stat(path->c_str(), &named) != 0 ||
        running.st_dev != named.st_dev || running.st_ino != named.st_ino)
        return std::nullopt;
    return path->string();
}

}  // namespace

void restart_with_heap_on_huge_pages(char** argv) {
    const char* given = std::getenv(TUNABLES);
    const bool had = given != nullptr;
    const std::string tunables = had ? given : "";
    if (const char* marker = std::getenv(RESTARTED)) {
        // Put back what the user had: the request was added at the end ("1": set, if empty).
        const bool was_set = std::string_view(marker) == "1";
        ::unsetenv(RESTARTED);
        if (tunables == HUGE_PAGES) {
            if (was_set) ::setenv(TUNABLES, "", 1);
            else ::unsetenv(TUNABLES);
        } else if (tunables.ends_with(std::string(":") + std::string(HUGE_PAGES)))
            ::setenv(TUNABLES, tunables.substr(0, tunables.size() - HUGE_PAGES.size() - 1).c_str(), 1);
        return;
    }
    if (!argv || !argv[0] || tunables.find(TUNABLE_NAME) != std::string::npos || !huge_pages_on_request()) return;
    const auto self = own_file();
    if (!self) return;
    const std::string with = tunables.empty() ? std::string(HUGE_PAGES) : tunables + ":" + std::string(HUGE_PAGES);
    if (::setenv(TUNABLES, with.c_str(), 1) != 0) return;
    ::setenv(RESTARTED, had ? "1" : "0", 1);
    ::execv(self->c_str(), argv);
    // Not restarted: run as started.
    ::unsetenv(RESTARTED);
    if (had) ::setenv(TUNABLES, tunables.c_str(), 1);
    else ::unsetenv(TUNABLES);
}

}  // namespace platform
