// The phone settings page (the third tab): switches, intervals, theme, exports and sharing.
#pragma once

#include "app/state/app_state.h"
#include "app/state/ui_action.h"

namespace mobile {

// The content of the settings tab's scroll area.
void settings_page_body(app::App& app, app::Actions& actions);

}  // namespace mobile
