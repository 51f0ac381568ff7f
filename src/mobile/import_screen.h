// The phone import screen, shown in the central panel while `import_open` is set. Unlike every
// other view it carries out its own buttons at once (dialogs and imports included).
#pragma once

#include "app/state/app_state.h"
#include "app/state/ui_action.h"

namespace mobile {

void import_screen(app::App& app, app::Actions& actions);

}  // namespace mobile
