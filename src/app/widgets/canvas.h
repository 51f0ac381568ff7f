// Drawing on the window's painter where the layout has no item: a text placed at a point of a
// picture (the chart's labels) and the small turning wheel of a line that waits for something.
#pragma once

#include <string_view>

#include <imgui.h>

#include "app/widgets/text.h"

namespace app::ui {

// Draws the text so that the point `pivot` of its box (0,0 top-left, 1,1 bottom-right) lies at
// `anchor`. Takes no room in the layout.
void text_at(ImVec2 anchor, ImVec2 pivot, std::string_view text, TextStyle style = {}, Paint ink = {});

// A turning wheel, a square item `size` points wide, in the text colour; it turns with the
// toolkit's clock, so it moves only while frames are drawn.
void spinner(float size);

}  // namespace app::ui
