// The change log: every recorded change, newest first, one framed row each; a click on a row
// selects its event for the change details window. The desktop right panel and the phone
// history page both draw it; the caller queues the details of the selected event.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/state/app_state.h"
#include "store/records.h"
#include "zq_theme/palette.h"

namespace app {

// How a row looks (pure): flagged rows (dust, cold-wallet outflow, suspicious transaction) are
// red on the suspicious background; others are green for an inflow, else in the warning colour.
struct LogRowLook {
    bool flagged = false;
    zq_theme::Slot ink = zq_theme::WARNING;
    std::string_view tag;  // after the time: "　🚨 冷錢包轉出", "　👁 觀察地址大額變動", "　⚠ 可疑交易" or ""
};
LogRowLook log_row_look(const store::ChangeEvent& event);

// The least height of the list's scroll area: about five rows.
inline constexpr float LOG_MIN_HEIGHT = 250.0f;

// The list in a scroll area filling the rest of the page (at least LOG_MIN_HEIGHT: the page then
// has to scroll), or "還沒有變動"; the index into `events` (counted from the oldest) of the row
// clicked in this frame.
std::optional<std::size_t> change_log_list(const App& app);

}  // namespace app
