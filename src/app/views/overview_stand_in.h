// A plain overview of the address list (groups, addresses, totals, status line) that the
// desktop and phone central panels show until the group-list views take their place.
#pragma once

#include "app/state/app_state.h"

namespace app {

void overview_stand_in(App& app);

}  // namespace app
