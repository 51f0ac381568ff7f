// The desktop top panel's body: controls, totals, status line and alarm cards.
#pragma once

#include <string>

#include "app/state/app_state.h"
#include "app/state/ui_action.h"
#include "zq_theme/palette.h"

namespace app {

// ---- What the bar shows (pure) ----

struct QueryButton {
    std::string text;
    bool enabled = false;
};
// "🔄 立即查詢" (enabled with addresses) or, while a run is in flight, its progress (disabled).
QueryButton query_button(const App& app);

bool has_watch_group(const App& app);

struct TotalsTexts {
    std::string caption;      // slot 11
    std::string total;        // slot 6, large
    std::string query_line;   // slot 11
    std::string price_note;   // in note_slot
    zq_theme::Slot note_slot = zq_theme::WEAK_TEXT;
};
TotalsTexts totals_texts(const App& app);

// ---- Drawing ----

void top_bar(App& app, Actions& actions);
// The controls row, wrapping onto further lines when the window is narrow.
void toolbar_controls(Actions& actions, App& app);
// The total, the time of the last query and the note on prices.
void totals_row(const App& app);

}  // namespace app
