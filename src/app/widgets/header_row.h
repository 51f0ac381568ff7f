// A header row on one line: the left-hand items from the left edge and the right-to-left part
// (see rows.h) at the right end, all centred vertically on a line at least as tall as a button.
// For the group headers and card headers, whose texts, small buttons, fields and normal buttons
// differ in height. The left part gets the width the right part leaves: items that can give up
// width are cut short, and when that is not enough the right part takes a line of its own, or
// several when it does not fit on one (each as full as it can be, right-aligned).
#pragma once

#include <span>

#include "app/widgets/rows.h"

namespace app::ui {

void header_row(std::span<const RowItem> left, std::span<const RowItem> right = {});

}  // namespace app::ui
