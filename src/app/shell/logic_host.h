// The logic pass's host in the window: the window's clocks, frames and close request, the
// tray, the desktop notifications and the sounds.
#pragma once

#include "app/shell/shell.h"
#include "app/state/app_state.h"
#include "app/state/frame_logic.h"

namespace app {

LogicHost window_logic_host(App& app, Gui& gui);

}  // namespace app
