// A block of content exactly a given width: labels in it wrap at its right edge, full-width
// fields and the right-to-left part of a row end there, and a window that sizes itself to its
// content is exactly that wide inside.
#pragma once

#include <functional>

namespace app::ui {

void fixed_width(float width, const std::function<void()>& body);

}  // namespace app::ui
