#include "platform/browser.h"

#include <string>

#include "base/ascii.h"
#include "sys/process.h"

namespace platform {

bool is_openable_url(std::string_view url) {
    // The scheme is matched without regard to case, as links are checked before they get here.
    if (url.size() <= 8 || base::ascii_lower(url.substr(0, 8)) != "https://") return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F || c == ' ') return false;
    return true;
}

bool open_url(std::string_view url) {
    if (!is_openable_url(url)) return false;
    return sys::spawn_detached({"xdg-open", std::string(url)});
}

}  // namespace platform
