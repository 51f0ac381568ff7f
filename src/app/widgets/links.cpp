#include "app/widgets/links.h"

#include "app/draw/desktop.h"

namespace app::ui {

bool https_link(std::string_view url) {
    constexpr std::string_view SCHEME = "https://";
    if (url.size() < SCHEME.size()) return false;
    for (std::size_t i = 0; i < SCHEME.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != SCHEME[i]) return false;
    }
    return true;
}

void open_link(std::string_view url) {
    if (https_link(url)) shell_open(url);
}

}  // namespace app::ui
