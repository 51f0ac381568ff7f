// Writing to a file descriptor until every byte is out.
#pragma once

#include <string_view>

namespace base {

// Writes all of `bytes`, again after a signal interrupts; false when a write fails.
bool write_all(int fd, std::string_view bytes);

}  // namespace base
