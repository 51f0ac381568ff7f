// A row whose items of different heights (a large total beside body text, labels beside
// buttons and fields) stand centred on their line, left to right, wrapping onto further lines
// when the available width runs out. Each item's size is measured before it is drawn.
#pragma once

#include <span>
#include <vector>

#include <imgui.h>

#include "app/widgets/rows.h"

namespace app::ui {

struct CentredRowLayout {
    std::vector<ImVec2> at;  // top-left corner of each item
    float height = 0;        // from the first line's top to the last line's bottom
};

// Items placed as Flow places them between `left` and `right`, lines `line_gap` apart, each
// item centred vertically on its line (whole pixels), each line as tall as its tallest item.
CentredRowLayout centred_row_layout(std::span<const ImVec2> sizes, float left, float right, float top, float spacing,
                                    float line_gap);

// Draws the items starting on a line of their own; with `wrap` false they stay on one line
// whatever the width.
void centred_row(std::span<const RowItem> items, bool wrap = true);

// Items that stay together on one line of a row (a field and its label), centred on it, as one
// item.
RowItem kept_together(std::vector<RowItem> items);

// An empty item that widens the gap between its neighbours by `points`.
RowItem row_gap(float points);

// A separator item for a centred row: a short vertical line as tall as `height`.
RowItem row_separator_item(float height);

}  // namespace app::ui
