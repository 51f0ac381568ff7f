/*
 * Reads text files for the import box with POSIX calls, bounded by MAX_IMPORT_TEXT_BYTES both
 * before and during the read. It sends dropped files either to the picture reader or into the box.
 * A dropped file that fails is reported by its path; a chosen file gets the system's reason or
 * "too big".
 */
#include "app/import/import_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "app/import/import_box.h"
#include "app/import/picture_read.h"
#include "base/utf8.h"
#include "qr/pictures/picture_file.h"

namespace app {

namespace {

// Closes the descriptor on every return path of the read.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A text file's content (invalid UTF-8 replaced by U+FFFD), or why there is none: a file over
// MAX_IMPORT_TEXT_BYTES is too big.
struct TextFileRead {
    std::string text;
    std::optional<std::string> error;  // the system's error text when it cannot be read
    bool too_big = false;
    bool ok() const { return !error && !too_big; }
};

TextFileRead read_import_text_file(const std::filesystem::path& path) {
    TextFileRead out;
    // Not blocking on open: a dropped named pipe must not hang the window.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd < 0) {
        out.error = std::strerror(errno);
        return out;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        out.error = std::strerror(errno);
        return out;
    }
    if (S_ISDIR(st.st_mode)) {
        out.error = std::strerror(EISDIR);
        return out;
    }
    // Pipes, devices and the like are refused before any read, so no read can wait on them.
    if (!S_ISREG(st.st_mode)) {
        out.error = "不是一般的檔案";
        return out;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(st.st_size) > MAX_IMPORT_TEXT_BYTES) {
        out.too_big = true;
        return out;
    }
    // The file may grow after the check: read at most one byte past the limit.
    std::string bytes(static_cast<std::size_t>(MAX_IMPORT_TEXT_BYTES) + 1, '\0');
    std::size_t got = 0;
    // Retries on EINTR and stops at end of file or when limit+1 bytes are held. A file of
    // 1,999,990 bytes at fstat that grows to 2,000,050 fills all 2,000,001 bytes and is refused.
    while (got < bytes.size()) {
        ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.error = std::strerror(errno);
            return out;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > MAX_IMPORT_TEXT_BYTES) {
        out.too_big = true;
        return out;
    }
    bytes.resize(got);
    out.text = base::utf8_lossy(bytes);
    return out;
}

}  // namespace

void import_dropped_files(App& app, const std::vector<std::string>& paths, const ImportHost& host) {
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        if (qr::is_image_path(path)) {
            // The loader is made even without load_image_file, so the picture's read ends with a
            // can't-read notice rather than nothing.
            std::function<qr::EncodedPictureResult()> load = [load = host.load_image_file, path] {
                return load ? load(path) : qr::EncodedPictureResult(std::string("讀不到檔案：" + path));
            };
            read_picture(app, host, std::move(load), "圖片裡");
            continue;
        }
        // The box opens even when the read then fails, to show the failure.
        app.import_box.import_open = true;
        TextFileRead read = read_import_text_file(path);
        if (!read.ok()) {
            // Each failure replaces the notices, so of several failing files only the last shows;
            // an append does not clear them.
            app.import_box.import_notices = {make_notice(zq_theme::ERROR, "讀不到這個檔案：" + path)};
            continue;
        }
        append_import_text(app, read.text);
    }
}

void import_chosen_text_file(App& app, const std::filesystem::path& path) {
    TextFileRead read = read_import_text_file(path);
    // A read error is reported before the size, the two never being set together by the read.
    if (read.error) {
        app.import_box.import_notices = {make_notice(zq_theme::ERROR, "讀不到檔案：" + *read.error)};
    } else if (read.too_big) {
        app.import_box.import_notices = {make_notice(zq_theme::ERROR, "檔案太大")};
    } else {
        append_import_text(app, read.text);
    }
}

}  // namespace app
