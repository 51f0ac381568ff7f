// Saving a record file right after the change that needs it. Every save is queued on the records'
// writer (records_writer.h), in the order made and behind a finished run's writes; the window
// waits for none of them, and the process's end waits for them all. A failure is told where each
// save below says (most in the status line, in the error colour), in the frame that takes the
// outcome, and leaves the change in memory, so the next successful save of the same file stores
// it. Only save_addresses_or_report and save_groups_or_report mark the list's figures to be worked
// out again: an import, a removal or a change that spans files told the figures of its change as
// it made it.
#pragma once

#include "app/state/app_state.h"
#include "store/unfinished.h"

namespace app {

// The list and the snapshot are lent to the saves' own thread, which copies them: whatever changes
// them waits for that loan first (list_to_change, records_to_change).
void save_addresses_or_report(App& app);
void save_groups_or_report(App& app);
// A successful settings save also stores the alarm acknowledgements still waiting for one.
void save_settings_or_report(App& app);
// "snapshot.json" after keys were taken out (a failure is not reported).
void save_snapshot_quietly(App& app);
// What an import added, the figures told already: the groups (a failure told in the status line)
// and the list (a failure told among the import box's notices).
void save_imported_groups(App& app);
void save_imported_addresses(App& app);
// What a removal took out, the figures told already (ListFigures::entries_removing,
// groups_removed): the list and the groups, a failure told in the status line.
void save_addresses_after_removal(App& app);
void save_groups_after_removal(App& app);

// An address removed, its figures told already: the list, then the snapshot, and only once the
// list is written (a snapshot left behind is read without the removed balances,
// store::drop_unlisted_balances).
void save_address_removal(App& app);

// A change that spans several record files (store/unfinished.h), its figures told already: noted,
// its files saved in the order its settling relies on (store::files_in_order), and the note taken
// away only once every one of them is written. After a failed save the change's later files are
// not written (each told as failed with its text) and the note stays: the next start settles
// them. A failed note is not told: the saves tell their own failures (the list's among the import
// box's notices for an import, the snapshot's nowhere).
void save_spanning_change(App& app, store::UnfinishedChange note);

}  // namespace app
