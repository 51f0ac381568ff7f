// What the top bar of either layout shows, worked out once from the application state: the
// totals texts and the query button's text and state. The desktop and the phone top bars only
// draw it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/launch_options.h"
#include "app/state/valuation.h"
#include "zq_theme/palette.h"

namespace app {

// Whether any group is a watch group: its entries stay out of the total.
bool has_watch_group(const App& app);

// The price note once prices are known, and what a failed price fetch's reason follows.
inline constexpr std::string_view PRICED_NOTE_TEXT = "　台幣價值依 BitoPro 最新成交價";
inline constexpr std::string_view PRICE_ERROR_TEXT = "報價讀不到：";
// The note that says why a total is marked INCOMPLETE_TOTAL_TEXT.
inline constexpr std::string_view UNPRICED_NOTE_TEXT = "　有幣沒有可用的報價，沒算進總值";

struct TotalsTexts {
    std::string caption;      // "總值", or "我的總資產（不含觀察組）" beside a watch group
    std::string total;        // NT$ total, "—" before any price, marked when it leaves a coin out
    std::string query_line;   // the last query's time, or that the balances are the stored ones
    std::string price_error;  // why the last price fetch failed; empty when it did not
    std::string price_note;   // the desktop's note on prices, in note_slot
    zq_theme::Slot note_slot = zq_theme::WEAK_TEXT;
};
TotalsTexts totals_texts(const App& app);

// Enabled with addresses while no run is in flight; the run's progress while one is.
struct QueryButton {
    std::string text;  // desktop "🔄 立即查詢" or "查詢中 5/12…"; phone "🔄 查詢" or "5/12"
    bool enabled = false;
    // The button is as wide as the widest of these, so that it keeps one width before, during
    // and after a run and the controls after it stay put: the idle text, the progress of the
    // longest run the list can make, in 8s (a digit as wide as any), and the text shown.
    std::vector<std::string> width_texts;
};
QueryButton query_button(const App& app, Layout layout);

}  // namespace app
