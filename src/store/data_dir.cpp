/*
 * Works out the per-user data and cache folders from environment variables, falling back to the
 * password database for the home folder, and keeps a process-wide data-folder override behind a
 * mutex. data_dir returns the override when one is set and otherwise recomputes the default on
 * every call, so environment changes between calls are seen. set_data_dir only ever stores the
 * first override it is given.
 */
#include "store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace store {

namespace fs = std::filesystem;

namespace {

std::mutex g_override_mutex;
std::optional<fs::path> g_override;

// An empty variable counts as unset, so HOME="" falls through to the password database instead of
// yielding an empty path.
const char* env_nonempty(const char* name) {
    const char* v = std::getenv(name);
    return (v != nullptr && *v != '\0') ? v : nullptr;
}

std::optional<fs::path> home_dir() {
    if (const char* home = env_nonempty("HOME")) return fs::path(home);
    // sysconf returns -1 when the system sets no limit; the buffer then falls back to 16384 bytes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    // getpwuid_r can return 0 with a null result when the user has no entry, so both are checked,
    // and an empty home field counts as unknown.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && *result->pw_dir != '\0') {
        return fs::path(result->pw_dir);
    }
    return std::nullopt;
}

}  // namespace

fs::path default_data_dir() {
    if (const char* appdata = env_nonempty("APPDATA")) return fs::path(appdata) / DATA_FOLDER_NAME;
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (const char* xdg = env_nonempty("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / DATA_FOLDER_NAME;
    }
    if (auto home = home_dir()) return *home / ".local" / "share" / DATA_FOLDER_NAME;
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    // When no temporary folder can be found either, "/tmp" is used, so this function always yields
    // a path.
    if (ec) tmp = "/tmp";
    return tmp / DATA_FOLDER_NAME;
}

std::optional<fs::path> cache_dir() {
    if (const char* xdg = env_nonempty("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / DATA_FOLDER_NAME;
    }
    if (auto home = home_dir()) return *home / ".cache" / DATA_FOLDER_NAME;
    return std::nullopt;
}

fs::path data_dir() {
    {
        std::lock_guard lock(g_override_mutex);
        if (g_override) return *g_override;
    }
    return default_data_dir();
}

void set_data_dir(const fs::path& dir) {
    std::lock_guard lock(g_override_mutex);
    // Only the first call stores its folder: a later call with another path is ignored.
    if (!g_override) g_override = dir;
}

}  // namespace store
