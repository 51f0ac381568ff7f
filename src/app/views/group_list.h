// The desktop group list: every group in its stored order, each a framed header row (collapse
// toggle, name or its editor, address count, group tools, NT$ total) followed, while expanded, by
// an address card per entry of the group.
#pragma once

#include <cstddef>

#include "app/state/app_state.h"
#include "app/state/group_rows.h"
#include "app/state/ui_action.h"

namespace app {

// The scroll area's body: all groups.
void group_list(App& app, Actions& actions, const LatestEvents& latest);

// One group's header row. `count` is the length of the row's indices; `position` its place in
// the list, from 0.
void group_header(bool expanded, App& app, const GroupRow& row, Actions& actions, std::size_t count,
                  std::size_t position);

}  // namespace app
