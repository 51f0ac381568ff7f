#include "app/state/query/query_run.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "app/state/query/refresh_worker.h"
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

bool start_query_run(QueryRunState state, const QueryRunEnv& env, bool force) {
    if (state.query_receiver.has_value() || state.addresses.empty()) return false;

    reload_snapshot(state.snapshot);
    reload_events(state.events);

    // An acknowledgement whose save failed still stands: the file's older flag does not undo it.
    const store::Settings file = store::load_settings();
    state.settings.dust_alert = state.settings.dust_alert || (file.dust_alert && !state.unsaved_acks.dust);
    state.settings.cold_alert = state.settings.cold_alert || (file.cold_alert && !state.unsaved_acks.cold);
    state.settings.watch_last = std::max(state.settings.watch_last, file.watch_last);

    const std::int64_t now = env.now_unix ? std::max<std::int64_t>(env.now_unix(), 0) : 0;
    const auto watch_map = store::watched_address_thresholds(state.addresses, state.groups);
    const bool due = watch_groups_due(force, state.settings.watch_last, state.settings.watch_minutes, now);
    if (due && !watch_map.empty()) {
        state.settings.watch_last = now;
        // A failed save only costs an early re-query; a successful one stores the acknowledgements.
        if (store::save_settings(state.settings).ok()) state.unsaved_acks = {};
    }

    const bool scan = state.settings.scan;
    auto own = store::own_addresses(state.addresses, state.groups);
    auto tasks = scan_tasks(state.addresses, watch_map, due);
    if (tasks.empty()) return false;

    state.progress_done = 0;
    state.progress_total = tasks.size();
    state.new_events.clear();
    state.scan_errors.clear();
    state.auto_query_clock = env.now_monotonic ? env.now_monotonic() : std::chrono::steady_clock::now();

    auto [sender, receiver] = base::make_channel<WorkerMsg>();
    state.query_receiver.emplace(std::move(receiver));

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
        state.query_receiver.reset();
        return false;
    }
    return true;
}

}  // namespace app
