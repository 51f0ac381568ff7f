// The phone top panel's body: the total with the import and query buttons, the last-query line,
// the price error and the status line.
#pragma once

#include <optional>
#include <string>

#include "app/state/app_state.h"
#include "app/state/ui_action.h"
#include "app/views/top_bar.h"

namespace mobile {

// ---- What the bar shows (pure) ----

// "🔄 查詢" (enabled with addresses) or, while a run is in flight, "done/total" (disabled).
app::QueryButton query_button(const app::App& app);

// "報價讀不到：{}" while the last BitoPro price fetch failed.
std::optional<std::string> price_error_line(const app::App& app);

// ---- Drawing ----

void top_bar(app::App& app, app::Actions& actions);
// The first line: caption and total on the left, "＋" and the query button at the right end.
void totals_row(app::App& app, app::Actions& actions);

}  // namespace mobile
