// Taking one entry out of the address list together with what the program knows of its balances.
#pragma once

#include <cstddef>

#include "app/state/app_state.h"

namespace app {

// Removes entry `index` (the caller checks it is in range), every snapshot key of its address
// and its failed balance queries. Neither the entries nor the snapshot are saved: every caller
// saves them afterwards, once however many it removed.
void remove_address_at(App& app, std::size_t index);

}  // namespace app
