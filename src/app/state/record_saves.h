// Saving a record file right after the change that needs it, which also marks the list's figures
// to be worked out again. A failure shows the save's error text in the status line in the error
// colour and leaves the change in memory, so the next successful save of the same file stores it.
#pragma once

#include "app/state/app_state.h"

namespace app {

void save_addresses_or_report(App& app);
void save_groups_or_report(App& app);
// A successful settings save also stores the alarm acknowledgements still waiting for one. While
// a finished run's records are being written, the save is queued behind them and its outcome
// comes in a later frame (take_run_saves).
void save_settings_or_report(App& app);
// "snapshot.json" after keys were taken out (a failure is not reported). Queued like the settings
// while a run's records are being written.
void save_snapshot_quietly(App& app);

}  // namespace app
