#include "selftest/folder.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace selftest {

namespace fs = std::filesystem;

std::string selftest_folder_path() {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec || tmp.empty()) tmp = "/tmp";
    return (tmp / ("ambervane_selftest_" + std::to_string(static_cast<long long>(getpid()))))
        .string();
}

std::optional<std::string> prepare_private_folder(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        // remove_all never follows a symbolic link: a link is removed as a link.
        std::error_code ec;
        fs::remove_all(path, ec);
        if (ec) return "無法清掉舊的自我檢查資料夾：" + ec.message();
    }
    if (mkdir(path.c_str(), 0700) != 0) {
        // Someone recreated the entry between the removal and here, or the removal was not
        // ours to make (another user's entry in a shared temporary folder).
        return std::string("無法建立自我檢查資料夾：") + std::strerror(errno);
    }
    if (lstat(path.c_str(), &st) != 0) return std::string("自我檢查資料夾不見了：") + std::strerror(errno);
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        return "自我檢查資料夾不是自己建的資料夾，不使用";
    }
    // The umask may have narrowed the mode; it must not have widened it, but make it exact.
    if ((st.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0) {
        return std::string("無法設定自我檢查資料夾權限：") + std::strerror(errno);
    }
    return std::nullopt;
}

void remove_folder(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

}  // namespace selftest
