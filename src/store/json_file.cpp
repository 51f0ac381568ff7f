#include "store/json_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

#include "net/json_depth.h"
#include "store/data_dir.h"

namespace store {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

std::optional<std::string> read_file_bytes(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::string os_error(int err) { return std::system_category().message(err); }

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A name no other process, and no other save of this process, uses at the same time, so two
// running copies never write into each other's temporary file.
std::string temp_name(const std::string& name) {
    static std::atomic<unsigned long> counter{0};
    return name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

// Digits as std::to_string writes a positive number: no sign, no leading zero.
std::optional<std::uint64_t> positive_decimal(std::string_view s) {
    if (s.empty() || s.front() == '0' || s.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// The process id in a file name that temp_name made, or none for any other name.
std::optional<pid_t> temp_file_pid(std::string_view file) {
    constexpr std::string_view tail = ".tmp";
    if (file.size() <= tail.size() || file.substr(file.size() - tail.size()) != tail) return std::nullopt;
    file.remove_suffix(tail.size());
    auto dash = file.rfind('-');
    if (dash == std::string_view::npos || !positive_decimal(file.substr(dash + 1))) return std::nullopt;
    file = file.substr(0, dash);
    auto dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    auto pid = positive_decimal(file.substr(dot + 1));
    if (!pid || *pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

void sync_folder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some file systems cannot sync a folder; the rename has happened either way
    ::close(fd);
}

}  // namespace

std::optional<std::string> read_file_text(const std::string& name) {
    auto bytes = read_file_bytes(data_dir() / name);
    if (!bytes) return std::nullopt;
    std::size_t skip = 0;
    while (bytes->compare(skip, BOM.size(), BOM) == 0) skip += BOM.size();
    bytes->erase(0, skip);
    return bytes;
}

void keep_unreadable(const std::string& name) {
    // Keep the damaged file for the user instead of letting the next save overwrite it.
    fs::path path = data_dir() / name;
    std::error_code ec;
    fs::rename(path, fs::path(path).concat(".unreadable"), ec);
}

std::optional<json> read_json(const std::string& name) {
    auto text = read_file_text(name);
    if (!text) return std::nullopt;
    auto value = parse_json_text(*text);
    if (!value) keep_unreadable(name);
    return value;
}

std::optional<json> parse_json_text(std::string_view text) {
    // The parser takes a NUL byte for the end of the input; valid JSON never holds a raw one.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    if (!net::json_nesting_within(text)) return std::nullopt;
    try {
        json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::string json_text(const json& value) {
    return value.dump(2, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

WriteResult write_json(const std::string& name, const json& value) {
    std::string text;
    try {
        text = json_text(value);
    } catch (const std::exception& e) {
        return {std::string("存檔失敗：") + e.what()};
    }
    return write_text(name, text);
}

WriteResult write_text(const std::string& name, std::string_view text) {
    fs::path dir = data_dir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return {"建資料夾失敗：" + ec.message()};
    return write_file_atomically(dir / name, text);
}

WriteResult write_file_atomically(const fs::path& path, std::string_view text) {
    fs::path dir = path.parent_path();
    fs::path tmp = dir / temp_name(path.filename().string());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return {"存檔失敗：" + os_error(errno)};
    // The new file takes the place of the old one with its permissions, so a file the user made
    // private stays private. A file system without permissions refuses this, which costs nothing.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) (void)::fchmod(fd, old.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return {"存檔失敗：" + os_error(err)};
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        // The complete new content stays in the temporary file; the old file is untouched.
        return {"存檔失敗：" + os_error(errno)};
    }
    sync_folder(dir.empty() ? fs::path(".") : dir);
    return {};
}

void remove_stale_temp_files() {
    // Collected first: the folder is not changed while it is being listed.
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(data_dir(), ec), end; !ec && it != end; it.increment(ec)) {
        auto pid = temp_file_pid(it->path().filename().string());
        if (!pid) continue;
        std::error_code type_ec;
        if (it->symlink_status(type_ec).type() != fs::file_type::regular) continue;
        // A copy that still runs may be writing it; a process we may not signal is running too.
        if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;
        stale.push_back(it->path());
    }
    for (const auto& path : stale) fs::remove(path, ec);
}

}  // namespace store
