// Short texts of addresses and change events shared by the change log, notifications and cards.
#pragma once

#include <string>
#include <string_view>

namespace store {
struct ChangeEvent;
}

namespace engine {

// Comparison key for look-alike tests: "0x"/"0X" addresses lower-cased without the prefix.
std::string normalize_address(std::string_view a);
// "0x123456…abcdef" for texts longer than 16 bytes; shorter texts unchanged.
std::string short_addr(std::string_view a);
// One line for the change log, notifications and alarm cards:
// "👁 label　鏈名 SYM +1.5（NT$1,234）".
std::string event_line(const store::ChangeEvent& e);

}  // namespace engine
