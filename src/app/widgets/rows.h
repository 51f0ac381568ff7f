// The two row layouts the toolkit lacks: a row that wraps its items onto further lines when they
// do not fit, and the right-to-left part at the end of a row whose items are centred vertically,
// the first drawn standing at the right edge. Both need an item's size before it is drawn.
#pragma once

#include <functional>
#include <string>
#include <span>
#include <vector>

#include <imgui.h>

#include "app/widgets/text.h"

namespace app::ui {

// ---- Where the items go (pure) ----

struct FlowSlot {
    float x = 0;
    int line = 0;
    bool operator==(const FlowSlot&) const = default;
};

// Items placed left to right from `left`, `spacing` apart, a new line at `left` whenever the
// next one would reach past `right`. An item wider than the line gets a line of its own.
class Flow {
public:
    Flow(float left, float right, float spacing) : left_(left), right_(right), spacing_(spacing) {}
    FlowSlot place(float width);
    // Where the last item really ended (its drawn width may differ from the announced one).
    void set_end(float x) { end_ = x; }

private:
    float left_, right_, spacing_;
    float end_ = 0;
    int line_ = 0;
    bool empty_ = true;
};

// Top-left corners of items laid out from `right` leftwards, `spacing` apart, each centred
// vertically in a row of `row_height` starting at `top`; the first item is the rightmost.
std::vector<ImVec2> right_to_left_positions(std::span<const ImVec2> sizes, float right, float top,
                                            float row_height, float spacing);

// ---- Drawing ----

// A wrapping row starting on a line of its own: call begin_item with each item's width just
// before drawing the item.
class WrapRow {
public:
    WrapRow();
    void begin_item(float width);

private:
    Flow flow_;
    int line_ = 0;
    bool first_ = true;
};

// An item of a row: its size as measured before drawing, and how to draw it. An item that can
// give up width (a long name) also says how to draw it narrower than its size.
struct RowItem {
    ImVec2 size;
    std::function<void()> draw;
    std::function<void(float width)> fit = {};
};

// A one-line label as a row item that can be cut to a narrower width ("…", the whole text on
// hover); a clickable one calls `on_click` when clicked.
RowItem fitted_item(std::string text, TextStyle style, Paint ink, std::function<void()> on_click = {});

// How wide each item may be drawn so that they fit `room` with `spacing` between them: items
// that can give up width do so from the first, down to `least` each. `fits` is false when that
// is not enough (the widths are then as narrow as they may be).
struct FittedWidths {
    std::vector<float> widths;
    bool fits = true;
};
FittedWidths fitted_widths(std::span<const RowItem> items, float room, float spacing, float least);

// A wrapping row of the given items.
void wrap_row(std::span<const RowItem> items);

// The rest of the current row, from its right edge leftwards (call it after the row's
// left-hand items). Items are centred vertically on the row, which grows to the tallest of
// them; what follows starts below the row. With `same_line` false they make a line of their own.
void right_to_left(std::span<const RowItem> items, bool same_line = true);

// A short vertical line between the items of a row; it takes no width of its own.
void row_separator();

// Vertical space of exactly `points` (no item spacing added).
void space(float points);

}  // namespace app::ui
