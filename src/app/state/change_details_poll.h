// The change-details window's fetch, taken without blocking once per UI pass.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/state/app_state.h"

namespace app {

// While the fetch runs the window looks for its reply this often, input or not.
inline constexpr std::chrono::milliseconds DETAILS_POLL_INTERVAL{300};

// Takes the fetch's reply when it has come: the list or the error becomes the fetch state and
// the channel is dropped. A thread that ended without replying becomes a failure too, so the
// window never shows "loading" for ever. True while the fetch still runs.
bool poll_change_details(ViewState& view);

// The address texts of the entries outside watch groups, in list order.
const std::vector<std::string>& own_address_texts(const App& app);

}  // namespace app
