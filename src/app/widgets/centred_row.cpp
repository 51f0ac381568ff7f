/*
 * Places items with the Flow type, centres each vertically on its line, then draws them there.
 * centred_row_layout only computes positions. It finds each item's line and the tallest item per
 * line, stacks the lines line_gap apart, and floors every corner. centred_row takes the sizes from
 * its RowItems, draws each item at its corner, then returns the cursor to the start and reserves
 * the total height. kept_together and row_gap build RowItems that such a row can hold.
 */
#include "app/widgets/centred_row.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace app::ui {

CentredRowLayout centred_row_layout(std::span<const ImVec2> sizes, float left, float right, float top, float spacing,
                                    float line_gap) {
    Flow flow(left, right, spacing);
    std::vector<FlowSlot> slots;
    std::vector<float> line_heights;
    for (const ImVec2& s : sizes) {
        FlowSlot slot = flow.place(s.x);
        // A new line gets an entry starting at 0, so the max keeps that line's tallest item.
        if (static_cast<std::size_t>(slot.line) >= line_heights.size()) line_heights.resize(slot.line + 1, 0.0f);
        line_heights[slot.line] = std::max(line_heights[slot.line], s.y);
        slots.push_back(slot);
    }
    std::vector<float> line_tops;
    float y = top;
    for (float h : line_heights) {
        line_tops.push_back(y);
        y += h + line_gap;
    }
    CentredRowLayout out;
    out.height = line_heights.empty() ? 0.0f : y - line_gap - top;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const FlowSlot& slot = slots[i];
        // Example: on a 30-point line, an item 20 high is put 5 points down.
        float centred = line_tops[slot.line] + (line_heights[slot.line] - sizes[i].y) / 2;
        out.at.emplace_back(std::floor(slot.x), std::floor(centred));
    }
    return out;
}

void centred_row(std::span<const RowItem> items, bool wrap) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems || items.empty()) return;
    const ImVec2 start = window->DC.CursorPos;
    std::vector<ImVec2> sizes;
    sizes.reserve(items.size());
    for (const RowItem& item : items) sizes.push_back(item.size);
    const ImGuiStyle& style = ImGui::GetStyle();
    // Without wrap the right edge is unbounded, so the width never limits Flow.
    const float right = wrap ? ImGui::GetContentRegionMaxAbs().x : FLT_MAX;
    CentredRowLayout layout = centred_row_layout(sizes, start.x, right, start.y, style.ItemSpacing.x,
                                                 style.ItemSpacing.y);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each item at its own corner, not on the line's text baseline; the line height is the
        // item's own, which a separator takes as its length.
        ImGui::SetCursorScreenPos(layout.at[i]);
        window->DC.CurrLineSize.y = sizes[i].y;
        window->DC.CurrLineTextBaseOffset = 0;
        items[i].draw();
    }
    // The last item leaves the cursor anywhere; restoring the start and reserving the full height
    // puts what follows below every line.
    ImGui::SetCursorScreenPos(start);
    window->DC.CurrLineSize.y = 0;
    window->DC.CurrLineTextBaseOffset = 0;
    ImGui::ItemSize(ImVec2(0, layout.height));
}

RowItem kept_together(std::vector<RowItem> items) {
    ImVec2 size(0, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // One ItemSpacing between neighbours, as the unwrapped inner row draws them.
        size.x += items[i].size.x + (i > 0 ? ImGui::GetStyle().ItemSpacing.x : 0.0f);
        size.y = std::max(size.y, items[i].size.y);
    }
    return {size, [items = std::move(items)] { centred_row(items, false); }};
}

RowItem row_gap(float points) {
    // With spacing 8 and points 20 the item is 12 wide. Below one spacing it clamps to 0.
    return {ImVec2(std::max(points - ImGui::GetStyle().ItemSpacing.x, 0.0f), 0.0f), [] {}};
}

RowItem row_separator_item(float height) { return {ImVec2(0.0f, height), row_separator}; }

}  // namespace app::ui
