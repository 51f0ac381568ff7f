// The phone central panel's body: the import screen while it is open (its clicks go to
// `import_clicks`), else the page of `phone_tab` (0 addresses, 1 history, 2 settings).
#pragma once

#include "app/state/app_state.h"
#include "app/import/import_clicks.h"
#include "app/state/ui_action.h"

namespace mobile {

void central_panel(app::App& app, app::Actions& actions, app::ImportClicks& import_clicks);

}  // namespace mobile
