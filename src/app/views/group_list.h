// The desktop group list: every group in its stored order, each a framed header row (collapse
// toggle, name or its editor, address count, group tools, NT$ total) followed, while expanded, by
// an address card per entry of the group.
#pragma once

#include "app/state/app_state.h"
#include "app/state/group_rows.h"
#include "app/state/ui_action.h"

namespace app {

// The scroll area's body: all groups.
void group_list(App& app, Actions& actions, const LatestEvents& latest);

}  // namespace app
