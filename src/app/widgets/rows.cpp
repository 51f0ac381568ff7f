/*
 * Lays out the items of a row before they are drawn. Flow works in plain numbers. WrapRow feeds it
 * the window's left edge, right edge and spacing, then after each drawn item corrects it with
 * where the item really ended. wrap_row drives WrapRow over a list of RowItems. fitted_widths
 * narrows items that can shrink. right_to_left places items from the right edge with
 * right_to_left_positions, then puts the cursor back so that the row ends up one row_height tall.
 */
#include "app/widgets/rows.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace app::ui {

FlowSlot Flow::place(float width) {
    if (empty_) {
        empty_ = false;
        end_ = left_ + width;
        return {left_, line_};
    }
    float x = end_ + spacing_;
    if (x + width > right_) {
        ++line_;
        x = left_;
    }
    end_ = x + width;
    return {x, line_};
}

std::vector<ImVec2> right_to_left_positions(std::span<const ImVec2> sizes, float right, float top,
                                            float row_height, float spacing) {
    std::vector<ImVec2> out;
    out.reserve(sizes.size());
    float x = right;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0) x -= spacing;
        x -= sizes[i].x;
        // Whole pixels keep the text sharp.
        out.emplace_back(std::floor(x), std::floor(top + (row_height - sizes[i].y) / 2));
    }
    return out;
}

WrapRow::WrapRow()
    : flow_(ImGui::GetCursorScreenPos().x, ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x,
            ImGui::GetStyle().ItemSpacing.x) {}

void WrapRow::begin_item(float width) {
    // The toolkit's previous-line end is where the last item was really drawn, not the width it
    // announced.
    if (!first_) flow_.set_end(ImGui::GetCurrentWindowRead()->DC.CursorPosPrevLine.x);
    FlowSlot slot = flow_.place(width);
    // Without SameLine the toolkit starts a new line itself, at the row's left.
    if (!first_ && slot.line == line_) ImGui::SameLine();
    line_ = slot.line;
    first_ = false;
}

void wrap_row(std::span<const RowItem> items) {
    WrapRow row;
    for (const RowItem& item : items) {
        row.begin_item(item.size.x);
        item.draw();
    }
}

RowItem fitted_item(std::string text, TextStyle style, Paint ink, std::function<void()> on_click) {
    const ImVec2 size = text_size(text, style);
    auto draw = [text, style, ink, on_click](float width) {
        if (fitted_label(text, width, style, ink, static_cast<bool>(on_click)) && on_click) on_click();
    };
    return RowItem{size, [draw, width = size.x] { draw(width); }, draw};
}

FittedWidths fitted_widths(std::span<const RowItem> items, float room, float spacing, float least) {
    FittedWidths out;
    float total = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out.widths.push_back(items[i].size.x);
        total += items[i].size.x + (i > 0 ? spacing : 0.0f);
    }
    // With room 100, spacing 10 and least 20, widths 80 (able to shrink) and 50 total 140. The
    // first gives 40, reaching 100, so the row fits.
    for (std::size_t i = 0; i < items.size() && total > room; ++i) {
        if (!items[i].fit || out.widths[i] <= least) continue;
        const float give = std::min(total - room, out.widths[i] - least);
        out.widths[i] -= give;
        total -= give;
    }
    out.fits = total <= room;
    return out;
}

void right_to_left(std::span<const RowItem> items, bool same_line) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    if (same_line) ImGui::SameLine();
    const ImVec2 start = window->DC.CursorPos;
    float row_height = window->DC.CurrLineSize.y;
    std::vector<ImVec2> sizes;
    sizes.reserve(items.size());
    for (const RowItem& item : items) {
        sizes.push_back(item.size);
        row_height = std::max(row_height, item.size.y);
    }
    std::vector<ImVec2> at = right_to_left_positions(sizes, ImGui::GetContentRegionMaxAbs().x, start.y, row_height,
                                                     ImGui::GetStyle().ItemSpacing.x);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each item is drawn at its own corner, not on the row's text baseline.
        ImGui::SetCursorScreenPos(at[i]);
        // Cleared so that the item is not pushed down to the baseline of the items drawn before
        // it.
        window->DC.CurrLineSize.y = 0;
        window->DC.CurrLineTextBaseOffset = 0;
        items[i].draw();
    }
    // The cursor returns to the row's start, and one item of row_height moves what follows below
    // the row.
    ImGui::SetCursorScreenPos(start);
    window->DC.CurrLineSize.y = 0;
    window->DC.CurrLineTextBaseOffset = 0;
    ImGui::ItemSize(ImVec2(0, row_height));
}

void row_separator() { ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical); }

void space(float points) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorPos.y += points;
    // Raising the content bound makes the space count in the window's size and scrolling.
    window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y);
}

}  // namespace app::ui
