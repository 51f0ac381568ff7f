// Sizing parts of a window the toolkit sizes only one way: the width of a window that follows
// its content, and a scroll area that is only as tall as its content up to a bound.
#pragma once

#include <functional>
#include <string_view>

namespace app::ui {

// Makes the content of the current window at least `width` points wide from the cursor, so a
// window that follows its content has that width for wrapping texts and full-width frames.
// Takes no height.
void content_width(float width);

// A vertical scroll area as wide as the available width and as tall as what `body` drew the
// frame before, but at most `max_height` (and at least one point, so an empty one stays an
// area). `id` is its identity.
void fitted_scroll_area(std::string_view id, float max_height, const std::function<void()>& body);

}  // namespace app::ui
