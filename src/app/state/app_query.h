// Starting a query run from the application state.
#pragma once

#include "app/state/app_state.h"
#include "app/state/query/query_run.h"

namespace app {

// Starts a run with the real clocks, thread and services; repaint requests go to `gui`.
// `force` is on at start-up, for QueryNow and for the tray's request. True when a run started.
bool start_query_run(App& app, const GuiHandle& gui, bool force);
// The same with the given clocks, thread start and services.
bool start_query_run(App& app, const QueryRunEnv& env, bool force);

// Whether a query run is in flight: its worker still sends, or its records are still being
// written (a run started meanwhile would read the files back half done).
inline bool run_in_flight(const App& app) { return app.query_receiver.has_value() || app.run_saves.has_value(); }

}  // namespace app
