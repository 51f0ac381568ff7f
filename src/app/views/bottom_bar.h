// The desktop bottom panel's body: privacy note, exports, sharing and the theme menu.
#pragma once

#include "app/state/app_state.h"
#include "app/state/ui_action.h"

namespace app {

// The label at the bar's right end.
inline constexpr const char* PUBLISHER_LABEL = "ambervane.example";

void bottom_bar(Actions& actions, WindowHandle window);

}  // namespace app
