// The desktop top panel's body: controls, totals, status line and alarm cards.
#pragma once

#include "app/state/app_state.h"
#include "app/state/ui_action.h"

namespace app {

void top_bar(App& app, Actions& actions);

}  // namespace app
