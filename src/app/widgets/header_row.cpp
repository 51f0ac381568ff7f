#include "app/widgets/header_row.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace app::ui {

void header_row(std::span<const RowItem> left, std::span<const RowItem> right) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    float height = ImGui::GetFrameHeight();
    for (const RowItem& item : left) height = std::max(height, item.size.y);
    for (const RowItem& item : right) height = std::max(height, item.size.y);

    const ImVec2 start = window->DC.CursorPos;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    float x = start.x;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (i > 0) x += spacing;
        ImGui::SetCursorScreenPos(ImVec2(std::floor(x), std::floor(start.y + (height - left[i].size.y) / 2)));
        window->DC.CurrLineSize.y = 0;
        window->DC.CurrLineTextBaseOffset = 0;
        left[i].draw();
        x += left[i].size.x;
    }
    // The left part as one item of the row's height: the right-to-left part continues its line.
    ImGui::SetCursorScreenPos(start);
    window->DC.CurrLineSize.y = 0;
    window->DC.CurrLineTextBaseOffset = 0;
    ImGui::ItemSize(ImVec2(x - start.x, height));
    if (!right.empty()) right_to_left(right);
}

}  // namespace app::ui
