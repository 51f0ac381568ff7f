// The body of the window "匯入／新增地址": the import box and its buttons, which set the click
// flags the UI pass carries out right after drawing it.
#pragma once

#include "app/state/app_state.h"
#include "app/state/import_clicks.h"

namespace app {

void import_window(App& app, ImportClicks& clicks);

}  // namespace app
