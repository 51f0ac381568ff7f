// Starting a query run from the application state.
#pragma once

#include "app/state/app_state.h"
#include "app/state/query/query_run.h"

namespace app {

// The real clocks, thread and services, with repaint requests going to `gui`.
QueryRunEnv query_run_env(const GuiHandle& gui);

// Starts a run unless one is in flight or there are no addresses. `force` is on at start-up, for
// QueryNow and for the tray's request: the watch groups are queried whatever their interval.
// While saves the window made are still being written, the run starts once they have landed
// (run_frame_logic starts it through its host). True when a run started or is to start so.
bool start_query_run(App& app, const QueryRunEnv& env, bool force);

}  // namespace app
