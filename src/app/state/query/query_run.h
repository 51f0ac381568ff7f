// Starting a query run on the UI thread: reload the records the run compares against, decide
// whether the watch groups are due, expand the tasks and hand them to a new worker thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/state/query/worker_msg.h"
#include "base/channel.h"
#include "store/records.h"

namespace app {

// Alarms the user acknowledged while their settings save failed: until a save succeeds, a run
// start's merge of the alert flags from "settings.json" must not bring them back.
struct UnsavedAcks {
    bool cold = false;
    bool dust = false;
};

// The parts of the application state a run start reads and changes. The application state
// builds one from its own fields for each call.
struct QueryRunState {
    const std::vector<store::AddressEntry>& addresses;
    const std::vector<store::Group>& groups;
    store::Settings& settings;
    store::Snapshot& snapshot;
    std::vector<store::ChangeEvent>& events;
    // Present while a run is in flight.
    std::optional<base::Receiver<WorkerMsg>>& query_receiver;
    std::size_t& progress_done;
    std::size_t& progress_total;
    std::vector<store::ChangeEvent>& new_events;
    std::vector<std::string>& scan_errors;
    std::chrono::steady_clock::time_point& auto_query_clock;
    UnsavedAcks& unsaved_acks;  // cleared when the run start's settings save succeeds
};

// Clocks, the repaint request and the thread start, replaceable in tests.
struct QueryRunEnv {
    std::function<void()> repaint;  // the GUI's repaint request (any thread); may be empty
    std::function<std::int64_t()> now_unix;
    std::function<std::chrono::steady_clock::time_point()> now_monotonic;
    // Runs the worker; the default starts a detached thread. It may throw when no thread can start.
    std::function<void(RefreshJob)> spawn;
    WorkerServices services;  // handed to the worker
};

// The system clock, the steady clock, a detached thread and the real services.
QueryRunEnv default_query_run_env(std::function<void()> repaint);

// Starts a run unless one is in flight or there are no addresses. `force` (start-up, QueryNow,
// tray) queries the watch groups whatever their interval. True when a worker was started.
bool start_query_run(QueryRunState state, const QueryRunEnv& env, bool force);

}  // namespace app
