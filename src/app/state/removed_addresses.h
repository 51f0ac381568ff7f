// Addresses removed from the list while a query run is in flight. The run's worker was given
// them before the removal; their late balance replies must not put snapshot keys back.
#pragma once

#include <string>

#include "app/state/app_state.h"

namespace app {

void note_address_removed(App& app, const std::string& addr);

}  // namespace app
