#include "app/state/query/query_run.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/state/query/refresh_worker.h"
#include "app/state/records_writer/records_writer.h"
#include "app/state/query/scan_tasks.h"
#include "base/kept_thread.h"
#include "base/release.h"
#include "store/addresses.h"
#include "store/events.h"
#include "store/json_file.h"
#include "store/snapshot.h"
#include "store/settings.h"

namespace app {

namespace {

// Equal to the last byte written back: a value that is not a text (kept as read) is compared by
// its text, so that 7 and 7.0 differ.
bool same_snapshot(const store::Snapshot& a, const store::Snapshot& b) { return a == b; }

// The runs' worker thread, kept from one run to the next: starting a thread costs the frame that
// starts a run about as much as drawing it.
struct RunThread {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<RefreshJob> job;
    bool busy = false;  // a job handed over and not yet done
    base::KeptThread thread;
};

// Never destroyed: the thread still waits for the next run when the process ends.
RunThread& run_thread() {
    static auto* t = new RunThread;
    return *t;
}

void serve(RunThread& t) {
    for (;;) {
        std::optional<RefreshJob> job;
        {
            std::unique_lock lock(t.mutex);
            t.wake.wait(lock, [&t] { return t.job.has_value(); });
            job = std::move(t.job);
            t.job.reset();
        }
        // The job, and with it the run's channel, goes when the worker returns: the window then
        // sees the worker gone, as when its thread ends.
        refresh_worker(std::move(*job));
        std::lock_guard lock(t.mutex);
        t.busy = false;
    }
}

// A run that starts while the last one's worker still winds down (the window let it go with a
// request still out) gets a thread of its own rather than waiting for it.
void spawn_worker(RefreshJob job) {
    RunThread& t = run_thread();
    {
        std::lock_guard lock(t.mutex);
        if (!t.busy && t.thread.start([&t] { serve(t); })) {
            t.job.emplace(std::move(job));
            t.busy = true;
            t.wake.notify_one();
            return;
        }
    }
    std::thread(refresh_worker, std::move(job)).detach();
}

}  // namespace

void ready_run_threads() {
    ready_records_writer();
    base::ready_releases();
    RunThread& t = run_thread();
    std::lock_guard lock(t.mutex);
    (void)t.thread.start([&t] { serve(t); });
}

QueryRunEnv default_query_run_env(std::function<void()> repaint) {
    QueryRunEnv env;
    env.repaint = std::move(repaint);
    env.now_unix = [] {
        const auto secs =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        return std::max<std::int64_t>(secs, 0);
    };
    env.now_monotonic = [] { return std::chrono::steady_clock::now(); };
    env.spawn = spawn_worker;
    env.services = real_worker_services();
    return env;
}

bool start_query_worker(store::Records& records, QueryRun& run, const QueryRunEnv& env, bool force) {
    if (run.query_receiver.has_value() || records.addresses.empty()) return false;

    RunStartInputs start;
    start.addresses = &records.addresses;
    start.addresses_back = run.lent.list.lend();
    start.snapshot = &records.snapshot;
    start.events = &records.events;
    start.records_back = run.lent.balances.lend();
    start.groups = records.groups;
    start.settings = records.settings;
    start.force = force;
    start.now = env.now_unix ? std::max<std::int64_t>(env.now_unix(), 0) : 0;
    start.started = env.now_monotonic ? env.now_monotonic() : std::chrono::steady_clock::now();

    // The count is known once the worker has expanded the tasks. A worker gone before it could
    // say so ends the run as interrupted, which must not hand the last run's events on again.
    run.progress_done = 0;
    run.progress_total = 0;
    run.new_events = 0;

    run.wake = env.repaint;
    ready_records_writer();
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
            spawn_worker(std::move(job));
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
    // The run's events are appended to these: the window's own are copied here (the file's are
    // the same when it holds them), so that the room for the run's is made on this thread.
    const bool events_read_back = out.events && *out.events != *in.events;
    std::vector<store::ChangeEvent> events = out.events ? std::move(*out.events) : *in.events;
    out.events.reset();
    const std::size_t snapshot_keys = (out.snapshot ? *out.snapshot : *in.snapshot).size();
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
    if (out.tasks > 0) events.reserve(run_events_room(events.size(), snapshot_keys, out.tasks));
    if (events_read_back) {
        out.events = std::move(events);
    } else if (out.tasks > 0) {
        out.events_with_room = std::move(events);
    }
    return out;
}

std::size_t run_events_room(std::size_t events, std::size_t snapshot_keys, std::size_t tasks) {
    return events + snapshot_keys + tasks;
}

SaveFailures take_queued_saves(QueryRun& run, bool wait) {
    SaveFailures failures;
    while (!run.queued_saves.empty()) {
        auto r = wait ? run.queued_saves.front().receiver.recv() : run.queued_saves.front().receiver.try_recv();
        if (r.empty()) break;
        const bool settings = run.queued_saves.front().settings;
        const QueuedSave::Shown shown = run.queued_saves.front().shown;
        run.queued_saves.pop_front();
        std::optional<std::string> failure;
        if (!r.has_value()) {
            failure = "存檔失敗";  // the writer never answered
        } else if (r.value->error) {
            failure = std::move(r.value->error);
        } else if (settings && !settings_save_queued(run)) {
            // An acknowledgement made after a save was queued is stored only by a later one.
            run.unsaved_acks = {};
        }
        if (!failure) continue;
        if (shown == QueuedSave::Shown::Status) failures.status = std::move(failure);
        if (shown == QueuedSave::Shown::ImportBox) failures.import_box.push_back(std::move(*failure));
    }
    return failures;
}

bool settings_save_queued(const QueryRun& run) {
    return std::any_of(run.queued_saves.begin(), run.queued_saves.end(), [](const QueuedSave& q) { return q.settings; });
}

bool take_run_prepared(store::Records& records, QueryRun& run, RunPrepared& prepared) {
    if (prepared.snapshot) {
        store::Snapshot& fresh = *prepared.snapshot;
        // Only the worker's replies may bring a deleted address back; a file read before its
        // delete was saved must not.
        for (const std::string& addr : run.removed_during_run) fresh.erase_prefix(addr + "|");
        records.snapshot.swap(fresh);
        base::release_elsewhere(std::move(fresh));
    }
    if (prepared.events) {
        records.events.swap(*prepared.events);
        base::release_elsewhere(std::move(*prepared.events));
    } else if (prepared.events_with_room && prepared.events_with_room->size() == records.events.size()) {
        // The same events: only runs change them, and this one has not brought any yet.
        records.events.swap(*prepared.events_with_room);
        base::release_elsewhere(std::move(*prepared.events_with_room));
    }

    // An acknowledgement whose save failed still stands: the file's older flag does not undo it.
    const store::Settings& file = prepared.file_settings;
    records.settings.dust_alert = records.settings.dust_alert || (file.dust_alert && !run.unsaved_acks.dust);
    records.settings.cold_alert = records.settings.cold_alert || (file.cold_alert && !run.unsaved_acks.cold);
    records.settings.watch_last = std::max(records.settings.watch_last, file.watch_last);
    if (prepared.stamp_watch) {
        records.settings.watch_last = prepared.now;
        // A failed save only costs an early re-query, so it is not shown; a successful one
        // stores the acknowledgements.
        run.queued_saves.push_back({queue_record_save([settings = records.settings] { return store::save_settings(settings); },
                                                      run.wake),
                                    true, QueuedSave::Shown::No});
    }

    if (prepared.tasks == 0) {
        run.query_receiver.reset();
        run.removed_during_run.clear();
        return false;
    }
    run.progress_done = 0;
    run.progress_total = prepared.tasks;
    // Made here only when the worker's list did not come with it (a move of a few hundred).
    records.events.reserve(run_events_room(records.events.size(), records.snapshot.size(), prepared.tasks));
    run.scan_errors.clear();
    run.auto_query_clock = prepared.started;
    return true;
}

}  // namespace app
