// The desktop bottom panel's body: privacy note, exports, sharing and the theme menu.
#pragma once

#include "app/state/app_state.h"
#include "app/state/ui_action.h"

namespace app {

void bottom_bar(Actions& actions, WindowHandle window);

}  // namespace app
