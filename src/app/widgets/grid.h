// A grid of text cells: each column as wide as its widest cell, each row as tall as its tallest,
// fixed spacing between them. Where the grid would cross the right edge, the columns allowed to
// give up width do so, the last first (by default only the last column is): their texts end in
// "…" and show whole on hover. Cells are collected first and drawn together, since a column's
// place depends on the widths of every row above and below.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/widgets/text.h"

namespace app::ui {

class Grid {
public:
    explicit Grid(ImVec2 spacing) : spacing_(spacing) {}

    // A text cell on the current row.
    void cell(std::string text, TextStyle style = {}, Paint ink = {});
    // A text cell that senses clicks (the pointer turns into a hand), shows `hover` while the
    // pointer is over it, and runs `on_click` when clicked, from draw().
    void link(std::string text, TextStyle style, Paint ink, std::string hover, std::function<void()> on_click);
    // Lets a column give up width where the grid does not fit (numbers should never be cut).
    void may_cut(std::size_t column);
    // Ends the current row; the next cell starts a new one in the first column.
    void end_row();

    bool empty() const { return rows_.empty() || (rows_.size() == 1 && rows_[0].empty()); }

    // Draws the grid from the current position, its clickable cells' ids inside `id`.
    void draw(std::string_view id);

private:
    struct Cell {
        std::string text;
        TextStyle style;
        Paint ink;
        std::string hover;
        std::function<void()> on_click;
    };
    ImVec2 spacing_;
    std::vector<std::size_t> cut_columns_;
    std::vector<std::vector<Cell>> rows_{1};
};

}  // namespace app::ui
