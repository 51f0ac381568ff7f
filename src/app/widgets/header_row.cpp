#include "app/widgets/header_row.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace app::ui {

void header_row(std::span<const RowItem> left, std::span<const RowItem> right) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const ImVec2 start = window->DC.CursorPos;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float room = ImGui::GetContentRegionMaxAbs().x - start.x;
    float right_width = 0;
    for (std::size_t i = 0; i < right.size(); ++i) right_width += right[i].size.x + (i > 0 ? spacing : 0.0f);

    // The left part gets the width the right part leaves, its long texts cut short; when even
    // that is not enough, the right part goes onto a line of its own below.
    const float least = std::ceil(ImGui::GetFontSize() * 3);
    FittedWidths fitted = fitted_widths(left, right.empty() ? room : room - right_width - spacing, spacing, least);
    const bool own_line = !fitted.fits && !right.empty();
    if (own_line) fitted = fitted_widths(left, room, spacing, least);

    float height = ImGui::GetFrameHeight();
    for (const RowItem& item : left) height = std::max(height, item.size.y);
    if (!own_line)
        for (const RowItem& item : right) height = std::max(height, item.size.y);

    float x = start.x;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (i > 0) x += spacing;
        ImGui::SetCursorScreenPos(ImVec2(std::floor(x), std::floor(start.y + (height - left[i].size.y) / 2)));
        window->DC.CurrLineSize.y = 0;
        window->DC.CurrLineTextBaseOffset = 0;
        const float width = fitted.widths[i];
        if (width < left[i].size.x && left[i].fit) left[i].fit(width);
        else left[i].draw();
        x += width;
    }
    // The left part as one item of the row's height: the right-to-left part continues its line.
    ImGui::SetCursorScreenPos(start);
    window->DC.CurrLineSize.y = 0;
    window->DC.CurrLineTextBaseOffset = 0;
    ImGui::ItemSize(ImVec2(x - start.x, height));
    if (right.empty()) return;
    if (!own_line) {
        right_to_left(right, true);
        return;
    }
    // On lines of their own below, as many on each as fit, the first items at the right edge of
    // the first line: nothing is drawn past the row's left edge.
    Flow flow(0, room, spacing);
    std::size_t first = 0;
    int line = 0;
    for (std::size_t i = 0; i <= right.size(); ++i) {
        const int at = i < right.size() ? flow.place(right[i].size.x).line : line + 1;
        if (at == line) continue;
        right_to_left(right.subspan(first, i - first), false);
        first = i;
        line = at;
    }
}

}  // namespace app::ui
