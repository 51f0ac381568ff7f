// Starting a query run from the application state.
#pragma once

#include "app/state/app_state.h"
#include "app/state/query/query_run.h"

namespace app {

// The real clocks, thread and services, with repaint requests going to `gui`.
QueryRunEnv query_run_env(const GuiHandle& gui);

// Starts a run unless one is in flight or there are no addresses. `force` is on at start-up, for
// QueryNow and for the tray's request: the watch groups are queried whatever their interval.
// True when a run started.
bool start_query_run(App& app, const QueryRunEnv& env, bool force);

}  // namespace app
