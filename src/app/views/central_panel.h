// The desktop central panel's body: the group list with its headers and address cards, or the
// welcome text when the list is empty.
#pragma once

#include "app/state/app_state.h"
#include "app/state/ui_action.h"

namespace app {

void central_panel(App& app, Actions& actions);

}  // namespace app
