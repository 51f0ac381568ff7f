#include "app/state/query/query_run.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/state/query/refresh_worker.h"
#include "app/state/query/run_saves.h"
#include "app/state/query/scan_tasks.h"
#include "store/addresses.h"
#include "store/events.h"
#include "store/json_file.h"
#include "store/snapshot.h"
#include "store/settings.h"

namespace app {

namespace {

// A long list's snapshot holds a few hundred thousand keys: freeing them would hold up the frame.
template <class T>
void free_elsewhere(T&& value) {
    try {
        std::thread([doomed = std::move(value)]() mutable { T gone = std::move(doomed); }).detach();
    } catch (...) {
        // No thread: it goes here, as it always did.
    }
}

// Equal to the last byte written back: a value that is not a text (kept as read) is compared by
// its text, so that 7 and 7.0 differ.
bool same_snapshot(const store::Snapshot& a, const store::Snapshot& b) { return a == b; }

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

    RunStartInputs start;
    start.addresses = &records.addresses;
    start.addresses_back = run.addresses_lent.lend();
    start.snapshot = &records.snapshot;
    start.events = &records.events;
    start.records_back = run.records_lent.lend();
    start.groups = records.groups;
    start.settings = records.settings;
    start.force = force;
    start.now = env.now_unix ? std::max<std::int64_t>(env.now_unix(), 0) : 0;
    start.started = env.now_monotonic ? env.now_monotonic() : std::chrono::steady_clock::now();

    // The count is known once the worker has expanded the tasks. A worker gone before it could
    // say so ends the run as interrupted, which must not hand the last run's events on again.
    run.progress_done = 0;
    run.progress_total = 0;
    run.new_events.clear();

    ready_run_writer();
    auto [sender, receiver] = base::make_channel<WorkerMsg>();
    run.query_receiver.emplace(std::move(receiver));

    RefreshJob job;
    job.sender = std::move(sender);
    job.start = std::move(start);
    job.repaint = env.repaint;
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

RunPrepared prepare_run(RefreshJob& job) {
    RunStartInputs in = std::move(*job.start);
    job.start.reset();
    const std::vector<store::AddressEntry> addresses = *in.addresses;
    in.addresses_back.give_back();

    RunPrepared out;
    // An unreadable file leaves what the window holds alone: an emptied snapshot would silence
    // this run's outflow alarms, and after a failed save the events in memory are newer.
    out.snapshot = store::read_snapshot_file();
    out.events = store::read_json_array("events.json", store::read_change_event);
    // A file that holds what the window holds (it wrote it itself, the usual case) changes
    // nothing there: the window then need not take it in.
    if (out.snapshot && same_snapshot(*out.snapshot, *in.snapshot)) out.snapshot.reset();
    if (out.events && *out.events == *in.events) out.events.reset();
    in.records_back.give_back();
    out.file_settings = store::load_settings();
    out.now = in.now;
    out.started = in.started;

    const auto watch_map = store::watched_address_thresholds(addresses, in.groups);
    const std::int64_t watch_last = std::max(in.settings.watch_last, out.file_settings.watch_last);
    const bool due = watch_groups_due(in.force, watch_last, in.settings.watch_minutes, in.now);
    out.stamp_watch = due && !watch_map.empty();

    job.scan = in.settings.scan;
    job.own_entries = store::own_addresses(addresses, in.groups);
    job.tasks = scan_tasks(addresses, watch_map, due);
    out.tasks = job.tasks.size();
    return out;
}

bool take_run_prepared(store::Records& records, QueryRun& run, RunPrepared& prepared) {
    if (prepared.snapshot) {
        store::Snapshot& fresh = *prepared.snapshot;
        // Only the worker's replies may bring a deleted address back; a file read before its
        // delete was saved must not.
        for (const std::string& addr : run.removed_during_run) {
            const std::string prefix = addr + "|";
            for (auto it = fresh.lower_bound(prefix); it != fresh.end() && it->first.starts_with(prefix);)
                it = fresh.erase(it);
        }
        records.snapshot.swap(fresh);
        free_elsewhere(std::move(fresh));
    }
    if (prepared.events) {
        records.events.swap(*prepared.events);
        free_elsewhere(std::move(*prepared.events));
    }

    // An acknowledgement whose save failed still stands: the file's older flag does not undo it.
    const store::Settings& file = prepared.file_settings;
    records.settings.dust_alert = records.settings.dust_alert || (file.dust_alert && !run.unsaved_acks.dust);
    records.settings.cold_alert = records.settings.cold_alert || (file.cold_alert && !run.unsaved_acks.cold);
    records.settings.watch_last = std::max(records.settings.watch_last, file.watch_last);
    if (prepared.stamp_watch) {
        records.settings.watch_last = prepared.now;
        // A failed save only costs an early re-query; a successful one stores the acknowledgements.
        if (store::save_settings(records.settings).ok()) run.unsaved_acks = {};
    }

    if (prepared.tasks == 0) {
        run.query_receiver.reset();
        run.removed_during_run.clear();
        return false;
    }
    run.progress_done = 0;
    run.progress_total = prepared.tasks;
    run.scan_errors.clear();
    run.auto_query_clock = prepared.started;
    return true;
}

}  // namespace app
