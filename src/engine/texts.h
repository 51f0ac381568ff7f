// Short texts of addresses and change events shared by the change log, notifications and cards.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Comparison key for look-alike tests: "0x"/"0X" addresses lower-cased without the prefix.
std::string normalize_address(std::string_view a);
// "0x123456…abcdef" for texts longer than 16 bytes; shorter texts unchanged.
std::string short_addr(std::string_view a);

}  // namespace engine
