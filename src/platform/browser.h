// Opening a web page in the user's browser.
#pragma once

#include <string_view>

namespace platform {

// Hands an https:// address to xdg-open, started directly; anything else is refused. False
// when refused or when xdg-open could not start.
bool open_url(std::string_view url);

// The rule open_url applies: an https address (scheme in any letter case) without control characters or a leading '-'.
bool is_openable_url(std::string_view url);

}  // namespace platform
