// A query run as the UI thread keeps it, and its start: reload the records the run compares
// against, decide whether the watch groups are due, expand the tasks and hand them to a new
// worker thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/state/query/run_saves.h"
#include "app/state/query/worker_msg.h"
#include "base/channel.h"
#include "base/int128.h"
#include "chains/chain.h"
#include "store/records.h"

namespace app {

using Clock = std::chrono::steady_clock;

// Alarms the user acknowledged while their settings save failed: until a save succeeds, a run
// start's merge of the alert flags from "settings.json" must not bring them back.
struct UnsavedAcks {
    bool cold = false;
    bool dust = false;
};

// A record file's save queued behind a finished run's writes; its outcome is taken in order.
struct QueuedSave {
    base::Receiver<store::WriteResult> receiver;
    bool settings = false;  // a settings save: its failure is shown, its success stores the acknowledgements
};

// A query run: its worker's channel and progress while it is in flight, what it brought so far,
// and the clocks that decide when the next one is due.
struct QueryRun {
    // Present while a run is in flight.
    std::optional<base::Receiver<WorkerMsg>> query_receiver;
    // The worker's last message arrived with others: the run ends in the next frame, so that
    // applying them and ending the run (the records handed to the writer, the notification)
    // never fall in one frame.
    bool last_message_taken = false;
    std::size_t progress_done = 0;
    std::size_t progress_total = 0;
    std::map<std::string, base::i128> pending_amounts;
    std::map<std::pair<std::string, chains::Chain>, std::string> task_errors;
    std::vector<store::ChangeEvent> new_events;
    std::vector<std::string> scan_errors;
    std::string last_query;
    Clock::time_point auto_query_clock;
    Clock::time_point alarm_clock;
    UnsavedAcks unsaved_acks;  // cleared when the run start's settings save succeeds
    // Present from the end of a run until its records are written. It borrows the snapshot and
    // the events of the records it was started with: whoever holds both declares the records
    // first, so this goes first, once the writer has its copy.
    std::optional<RunSaves> run_saves;
    // Saves of those records made meanwhile (a setting, an acknowledgement, a delete's snapshot):
    // queued behind the run's writes on the writer's thread, oldest first, the window never
    // waiting for them.
    std::deque<QueuedSave> queued_saves;
    // Addresses deleted while the run in flight was under way: their late balance replies must
    // not put the snapshot keys the delete removed back. Emptied when the run ends.
    std::set<std::string> removed_during_run;
};

// Whether a finished run's records, or saves queued behind them, are still being written: a save
// of one of those files then queues behind them.
inline bool records_being_written(const QueryRun& run) { return run.run_saves.has_value() || !run.queued_saves.empty(); }

// Whether a query run is in flight: its worker still sends, or its records are still being
// written (a run started meanwhile would read the files back half done).
inline bool run_in_flight(const QueryRun& run) { return run.query_receiver.has_value() || records_being_written(run); }

// Clocks, the repaint request and the thread start, replaceable in tests.
struct QueryRunEnv {
    std::function<void()> repaint;  // the GUI's repaint request (any thread); may be empty
    std::function<std::int64_t()> now_unix;
    std::function<Clock::time_point()> now_monotonic;
    // Runs the worker; the default starts a detached thread. It may throw when no thread can start.
    std::function<void(RefreshJob)> spawn;
    WorkerServices services;  // handed to the worker
};

// The system clock, the steady clock, a detached thread and the real services.
QueryRunEnv default_query_run_env(std::function<void()> repaint);

// Reloads the snapshot, the events and the alert flags the run compares against, then hands the
// due tasks to a new worker, unless a worker is in flight or there are no addresses. `force`
// queries the watch groups whatever their interval. True when a worker was started.
bool start_query_worker(store::Records& records, QueryRun& run, const QueryRunEnv& env, bool force);

}  // namespace app
