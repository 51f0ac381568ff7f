// The desktop right panel's body: market quotes, the value chart and the change log.
#pragma once

#include "app/state/app_state.h"
#include "app/state/ui_action.h"

namespace app {

void right_panel(App& app, Actions& actions);

}  // namespace app
