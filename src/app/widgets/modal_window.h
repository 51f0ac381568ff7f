// A window over everything else that takes the input until it goes: the rest of the screen is
// dimmed and ignores the pointer. Centred on the screen, never wider or taller than it (the body
// scrolls then), as tall as its content, the title at its top. The caller closes it by no longer
// drawing it.
#pragma once

#include <functional>
#include <string_view>

namespace app::ui {

// `width` is the window's width in points, reduced to fit the screen less a small margin.
void modal_window(std::string_view title, float width, const std::function<void()>& body);

}  // namespace app::ui
