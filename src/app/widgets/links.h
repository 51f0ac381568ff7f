// Web links the views open in the browser (block-explorer pages).
#pragma once

#include <string_view>

namespace app::ui {

// Whether a link may be handed to the browser: its lower-cased text begins with "https://".
bool https_link(std::string_view url);

// Opens the link, as built, when it passes https_link; does nothing otherwise.
void open_link(std::string_view url);

}  // namespace app::ui
