// A vertical scroll area as wide as the available width and as tall as its content, but never
// taller than a bound: beyond it the content scrolls.
#pragma once

#include <functional>
#include <string_view>

namespace app::ui {

void scroll_area(std::string_view id, float max_height, const std::function<void()>& body);

}  // namespace app::ui
