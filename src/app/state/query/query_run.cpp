#include "app/state/query/query_run.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "app/state/query/refresh_worker.h"
#include "app/state/query/run_saves.h"
#include "app/state/query/scan_tasks.h"
#include "store/addresses.h"
#include "store/events.h"
#include "store/json_file.h"
#include "store/settings.h"

namespace app {

namespace {

// The file's snapshot replaces the one in memory; when the file is missing or unusable, a
// non-empty memory is kept, so an unreadable file cannot silence this run's outflow alarms.
void reload_snapshot(store::Snapshot& snapshot) {
    auto value = store::read_json("snapshot.json");
    if (value && value->is_object()) {
        store::Snapshot fresh;
        for (auto& [key, v] : value->items()) fresh.emplace(key, v);
        snapshot = std::move(fresh);
    }
}

// Likewise for the change events: a readable file wins, an unreadable one leaves a non-empty
// list alone (after a failed save the memory is newer than the file).
void reload_events(std::vector<store::ChangeEvent>& events) {
    auto value = store::read_json("events.json");
    if (value && value->is_array()) {
        std::vector<store::ChangeEvent> fresh;
        for (const auto& element : *value) {
            if (auto ev = store::read_change_event(element)) fresh.push_back(std::move(*ev));
        }
        events = std::move(fresh);
    }
}

}  // namespace

QueryRunEnv default_query_run_env(std::function<void()> repaint) {
    QueryRunEnv env;
    env.repaint = std::move(repaint);
    env.now_unix = [] {
        const auto secs =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        return std::max<std::int64_t>(secs, 0);
    };
    env.now_monotonic = [] { return std::chrono::steady_clock::now(); };
    env.spawn = [](RefreshJob job) { std::thread(refresh_worker, std::move(job)).detach(); };
    env.services = real_worker_services();
    return env;
}

bool start_query_worker(store::Records& records, QueryRun& run, const QueryRunEnv& env, bool force) {
    if (run.query_receiver.has_value() || records.addresses.empty()) return false;

    reload_snapshot(records.snapshot);
    reload_events(records.events);

    // An acknowledgement whose save failed still stands: the file's older flag does not undo it.
    const store::Settings file = store::load_settings();
    records.settings.dust_alert = records.settings.dust_alert || (file.dust_alert && !run.unsaved_acks.dust);
    records.settings.cold_alert = records.settings.cold_alert || (file.cold_alert && !run.unsaved_acks.cold);
    records.settings.watch_last = std::max(records.settings.watch_last, file.watch_last);

    const std::int64_t now = env.now_unix ? std::max<std::int64_t>(env.now_unix(), 0) : 0;
    const auto watch_map = store::watched_address_thresholds(records.addresses, records.groups);
    const bool due = watch_groups_due(force, records.settings.watch_last, records.settings.watch_minutes, now);
    if (due && !watch_map.empty()) {
        records.settings.watch_last = now;
        // A failed save only costs an early re-query; a successful one stores the acknowledgements.
        if (store::save_settings(records.settings).ok()) run.unsaved_acks = {};
    }

    const bool scan = records.settings.scan;
    auto own = store::own_addresses(records.addresses, records.groups);
    auto tasks = scan_tasks(records.addresses, watch_map, due);
    if (tasks.empty()) return false;

    run.progress_done = 0;
    run.progress_total = tasks.size();
    run.new_events.clear();
    run.scan_errors.clear();
    run.auto_query_clock = env.now_monotonic ? env.now_monotonic() : std::chrono::steady_clock::now();

    ready_run_writer();
    auto [sender, receiver] = base::make_channel<WorkerMsg>();
    run.query_receiver.emplace(std::move(receiver));

    RefreshJob job;
    job.sender = std::move(sender);
    job.tasks = std::move(tasks);
    job.own_entries = std::move(own);
    job.repaint = env.repaint;
    job.scan = scan;
    job.services = env.services;
    try {
        if (env.spawn) {
            env.spawn(std::move(job));
        } else {
            std::thread(refresh_worker, std::move(job)).detach();
        }
    } catch (...) {
        // No worker: drop the receiver so the run does not stay in flight for ever and the next
        // request can try again.
        run.query_receiver.reset();
        return false;
    }
    return true;
}

}  // namespace app
