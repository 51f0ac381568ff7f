/*
 * Loops write until the whole view is out, retrying after EINTR and treating a zero-byte write as
 * failure.
 */
#include "base/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace base {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace base
