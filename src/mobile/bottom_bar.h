// The phone bottom panel's body: the three page tabs, which set `phone_tab`.
#pragma once

#include "app/state/app_state.h"

namespace mobile {

void bottom_bar(app::App& app);

}  // namespace mobile
