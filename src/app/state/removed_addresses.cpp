/*
 * Records a removed address only while a run is in flight; otherwise nothing changes.
 */
#include "app/state/removed_addresses.h"

#include "app/state/app_query.h"

namespace app {

void note_address_removed(App& app, const std::string& addr) {
    if (run_in_flight(app)) app.removed_during_run.insert(addr);
}

}  // namespace app
