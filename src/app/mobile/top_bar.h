// The phone top panel's body: the total with the import and query buttons, the last-query line,
// the price error and the status line.
#pragma once

#include "app/state/app_state.h"
#include "app/state/ui_action.h"

namespace mobile {

void top_bar(app::App& app, app::Actions& actions);

}  // namespace mobile
