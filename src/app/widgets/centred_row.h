// A row of items centred on one line: the left-hand items from the left edge, then the
// right-to-left part (see rows.h), all centred vertically on a row at least as tall as a button.
// For header rows whose texts, small buttons, fields and normal buttons differ in height.
#pragma once

#include <span>

#include "app/widgets/rows.h"

namespace app::ui {

void centred_row(std::span<const RowItem> left, std::span<const RowItem> right = {});

}  // namespace app::ui
