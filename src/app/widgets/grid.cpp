#include "app/widgets/grid.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/shell/ui_text.h"

namespace app::ui {

void Grid::cell(std::string text, TextStyle style, Paint ink) {
    rows_.back().push_back(Cell{std::move(text), style, ink, {}, {}});
}

void Grid::link(std::string text, TextStyle style, Paint ink, std::string hover, std::function<void()> on_click) {
    rows_.back().push_back(Cell{std::move(text), style, ink, std::move(hover), std::move(on_click)});
}

void Grid::end_row() { rows_.emplace_back(); }

void Grid::draw(std::string_view id) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems || empty()) return;
    if (rows_.back().empty()) rows_.pop_back();

    // Sizes first: columns and rows.
    std::vector<std::vector<ImVec2>> sizes(rows_.size());
    std::vector<float> widths, heights(rows_.size(), 0.0f);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        for (std::size_t c = 0; c < rows_[r].size(); ++c) {
            const Cell& cell = rows_[r][c];
            ImVec2 size = cell.text.empty() ? ImVec2(0, 0) : text_size(cell.text, cell.style);
            sizes[r].push_back(size);
            if (widths.size() <= c) widths.push_back(0.0f);
            widths[c] = std::max(widths[c], size.x);
            heights[r] = std::max(heights[r], size.y);
        }
    }

    const ImVec2 start = window->DC.CursorPos;
    std::string scope = ui_text(id);
    ImGui::PushID(scope.c_str());
    float y = start.y, right = start.x;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (r > 0) y += heights[r - 1] + spacing_.y;
        float x = start.x;
        for (std::size_t c = 0; c < rows_[r].size(); ++c) {
            if (c > 0) x += widths[c - 1] + spacing_.x;
            const Cell& cell = rows_[r][c];
            if (cell.text.empty()) continue;
            // Cells sit on the row's bottom line, so texts of different sizes share a baseline
            // closely enough.
            ImGui::SetCursorScreenPos(ImVec2(x, y + heights[r] - sizes[r][c].y));
            window->DC.CurrLineSize.y = 0;
            window->DC.CurrLineTextBaseOffset = 0;
            if (cell.on_click) {
                ImGui::PushID(static_cast<int>(r));
                bool clicked = clickable_label(cell.text, cell.style, cell.ink);
                if (!cell.hover.empty()) hover_text(cell.hover);
                ImGui::PopID();
                if (clicked) cell.on_click();
            } else {
                label(cell.text, cell.style, cell.ink);
            }
            right = std::max(right, x + sizes[r][c].x);
        }
    }
    ImGui::PopID();
    ImGui::SetCursorScreenPos(start);
    window->DC.CurrLineSize.y = 0;
    window->DC.CurrLineTextBaseOffset = 0;
    ImGui::ItemSize(ImVec2(right - start.x, y + heights.back() - start.y));
}

}  // namespace app::ui
