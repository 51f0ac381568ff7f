// The address list seen group by group, and the newest change of every holding: what the desktop
// group list and the phone address list both draw from, kept between frames (ListFigures).
#pragma once

#include <vector>

#include "app/state/app_state.h"
#include "store/records.h"

namespace app {

// One row per group, in the order of App::records.groups.
const std::vector<GroupRow>& group_rows(const App& app);

// The newest change of every holding of App::records.events.
const LatestEvents& latest_events(const App& app);

// NT$ value of the entries of the row's group.
double group_total_twd(const App& app, const GroupRow& row);

}  // namespace app
