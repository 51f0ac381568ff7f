#include "app/widgets/grid.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/draw/ui_text.h"

namespace app::ui {

void Grid::cell(std::string text, TextStyle style, Paint ink) {
    rows_.back().push_back(Cell{std::move(text), style, ink, {}, {}});
}

void Grid::link(std::string text, TextStyle style, Paint ink, std::string hover, std::function<void()> on_click) {
    rows_.back().push_back(Cell{std::move(text), style, ink, std::move(hover), std::move(on_click)});
}

void Grid::may_cut(std::size_t column) { cut_columns_.push_back(column); }

void Grid::end_row() { rows_.emplace_back(); }

void Grid::draw(std::string_view id) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems || empty()) return;
    if (rows_.back().empty()) rows_.pop_back();

    // Sizes first: columns and rows. A row's last cell short of the last column reaches to the
    // right edge and leaves the columns it spans to the rows that use them.
    std::size_t columns = 0;
    for (const auto& row : rows_) columns = std::max(columns, row.size());
    std::vector<std::vector<ImVec2>> sizes(rows_.size());
    std::vector<float> widths(columns, 0.0f), heights(rows_.size(), 0.0f);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        for (std::size_t c = 0; c < rows_[r].size(); ++c) {
            const Cell& cell = rows_[r][c];
            ImVec2 size = cell.text.empty() ? ImVec2(0, 0) : text_size(cell.text, cell.style);
            sizes[r].push_back(size);
            const bool spans = c + 1 == rows_[r].size() && c + 1 < columns;
            if (!spans) widths[c] = std::max(widths[c], size.x);
            heights[r] = std::max(heights[r], size.y);
        }
    }

    const ImVec2 start = window->DC.CursorPos;
    // Columns give up width, the last first, so that the grid stays inside its frame: their
    // texts, and any row's last text, end in "…" where they would cross the right edge.
    const float room = ImGui::GetContentRegionMaxAbs().x - start.x;
    const float least = std::ceil(ImGui::GetFontSize() * 3);
    float total = 0;
    for (std::size_t c = 0; c < columns; ++c) total += widths[c] + (c > 0 ? spacing_.x : 0.0f);
    for (std::size_t c = columns; c-- > 0 && total > room;) {
        const bool may = cut_columns_.empty() ? c + 1 == columns
                                              : std::find(cut_columns_.begin(), cut_columns_.end(), c) != cut_columns_.end();
        if (!may || widths[c] <= least) continue;
        const float give = std::min(total - room, widths[c] - least);
        widths[c] -= give;
        total -= give;
    }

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
            const float width = c + 1 == rows_[r].size() ? std::max(0.0f, std::floor(start.x + room - x)) : widths[c];
            // A text with no room left at all is left out.
            if (width < 1) continue;
            const bool cut = sizes[r][c].x > width;
            // Cells sit on the row's bottom line, so texts of different sizes share a baseline
            // closely enough.
            ImGui::SetCursorScreenPos(ImVec2(x, y + heights[r] - sizes[r][c].y));
            window->DC.CurrLineSize.y = 0;
            window->DC.CurrLineTextBaseOffset = 0;
            if (cell.on_click) {
                ImGui::PushID(static_cast<int>(r));
                bool clicked = cut ? fitted_label(cell.text, width, cell.style, cell.ink, true)
                                   : clickable_label(cell.text, cell.style, cell.ink);
                if (!cell.hover.empty()) hover_text(cell.hover);
                ImGui::PopID();
                if (clicked) cell.on_click();
            } else if (cut) {
                fitted_label(cell.text, width, cell.style, cell.ink);
            } else {
                label(cell.text, cell.style, cell.ink);
            }
            right = std::max(right, x + std::min(sizes[r][c].x, width));
        }
    }
    ImGui::PopID();
    ImGui::SetCursorScreenPos(start);
    window->DC.CurrLineSize.y = 0;
    window->DC.CurrLineTextBaseOffset = 0;
    ImGui::ItemSize(ImVec2(right - start.x, y + heights.back() - start.y));
}

}  // namespace app::ui
