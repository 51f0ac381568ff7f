// The phone history page (the second tab): the market quotes in a section that opens and
// closes, the value chart and the change log, whose rows open the change details.
#pragma once

#include "app/state/app_state.h"
#include "app/state/ui_action.h"

namespace mobile {

void history_page(app::App& app, app::Actions& actions);

}  // namespace mobile
