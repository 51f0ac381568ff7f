// A query run as the UI thread keeps it, its start, and the saves of record files the window
// queues behind a run's writes. At a start the window lends the list, the snapshot and the events
// to the runs' worker thread (kept from one run to the next) and copies the rest; the worker
// reads back the records the run compares against, decides whether the watch groups are due and
// expands the tasks before it queries; the window takes what it read back with the run's first
// message.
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

#include "app/state/records_writer/records_writer.h"
#include "app/state/query/worker_msg.h"
#include "base/channel.h"
#include "base/lending.h"
#include "base/int128.h"
#include "chains/chain.h"
#include "engine/change_detect.h"
#include "store/records.h"

namespace app {

using Clock = std::chrono::steady_clock;

// Alarms the user acknowledged while their settings save failed: until a save succeeds, a run
// start's merge of the alert flags from "settings.json" must not bring them back.
struct UnsavedAcks {
    bool cold = false;
    bool dust = false;
};

// A record file's save queued on the records' writer; its outcome is taken in order.
struct QueuedSave {
    // Where its failure is told: nowhere, in the status line, or among the import box's notices.
    enum class Shown { No, Status, ImportBox };
    base::Receiver<store::WriteResult> receiver;
    bool settings = false;  // a settings save: its success stores the acknowledgements
    Shown shown = Shown::No;
};

// The failures of the saves that landed, where they are told.
struct SaveFailures {
    std::optional<std::string> status;  // the last one for the status line
    std::vector<std::string> import_box;
};

// The parts of the records lent to other threads instead of copied on the UI thread, each until
// the borrower has what it needs of them: what changes a part first waits for its loans
// (records_to_change, list_to_change), and a run's messages, which change the balances, stay in
// their channel while those are out. A wait is for a copy in memory, or for a run's start
// reading back the snapshot and the events files to compare them; never for a write.
struct RecordLoans {
    // The address list: to a run's worker until it has copied it, and to a save of it until the
    // thread that takes what is lent for saves has its copy.
    base::Loans list;
    // The snapshot and the events: to a run's worker until it has compared the files it read
    // back with them, to a save of the snapshot until it has its copy, and at a run's end (with
    // the list's own texts, which the value history reads) until the thread that takes them has
    // copied them for the run's writes.
    base::Loans balances;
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
    // The run's new events are the last `new_events` of the records' events (a run only appends
    // to them until it ends): held there alone, not copied.
    std::size_t new_events = 0;
    engine::SummaryCounts new_event_counts;  // over the new events, as they come
    std::vector<std::string> scan_errors;
    std::string last_query;
    Clock::time_point auto_query_clock;
    Clock::time_point alarm_clock;
    UnsavedAcks unsaved_acks;  // cleared when the run start's settings save succeeds
    // The GUI's repaint request of the run in flight (any thread; may be empty): a save the run
    // queued wakes the window when it lands.
    std::function<void()> wake;
    // Present from the end of a run until its records are written.
    std::optional<RunSaves> run_saves;
    // Every save of a record file the window made (a setting, an acknowledgement, the list after
    // a change, a delete's snapshot, a run start's watch stamp) until its outcome is taken: made
    // on the records' writer thread, in order and behind a finished run's writes, the window never
    // waiting for them.
    std::deque<QueuedSave> queued_saves;
    // A run asked for while saves were still being made: it starts once they have landed (its
    // worker would read them back half done), forced when any of the asks was.
    std::optional<bool> start_when_saved;
    // Addresses deleted while the run in flight was under way: their late balance replies must
    // not put the snapshot keys the delete removed back. Emptied when the run ends.
    std::set<std::string> removed_during_run;
    // What of the records is lent to other threads. Declared after the records wherever both are
    // held, so that it goes first, once every loan is back.
    RecordLoans lent;
};

// Whether a finished run's records, or saves made since, are still being written: a run's worker
// started now would read them back half done.
inline bool records_being_written(const QueryRun& run) { return run.run_saves.has_value() || !run.queued_saves.empty(); }

// Takes the outcomes of the queued saves that have landed (all of them, waiting, when `wait`), in
// their order, as if each had been made then: a settings save that succeeds stores the
// acknowledgements. The failures to tell.
SaveFailures take_queued_saves(QueryRun& run, bool wait);

// Whether a settings save is still queued (an acknowledgement made before it is stored with it).
bool settings_save_queued(const QueryRun& run);

// Whether a query run is in flight: asked for and waiting for saves to land, its worker still
// sends, or its records are still being written (a run started meanwhile would read the files
// back half done).
inline bool run_in_flight(const QueryRun& run) {
    return run.start_when_saved.has_value() || run.query_receiver.has_value() || run.run_saves.has_value();
}

// Clocks, the repaint request and the thread start, replaceable in tests.
struct QueryRunEnv {
    std::function<void()> repaint;  // the GUI's repaint request (any thread); may be empty
    std::function<std::int64_t()> now_unix;
    std::function<Clock::time_point()> now_monotonic;
    // Runs the worker; the default hands it to the runs' worker thread. It may throw when no thread
    // can start.
    std::function<void(RefreshJob)> spawn;
    WorkerServices services;  // handed to the worker
};

// The system clock, the steady clock, the runs' worker thread and the real services.
QueryRunEnv default_query_run_env(std::function<void()> repaint);

// Starts the threads runs use, the records' writer, the worker kept from one run to the next and
// the thread that frees what a run leaves, if they are not there yet: the window does as it
// opens, so that no frame that starts or ends a run pays for a thread start.
void ready_run_threads();

// Hands the run to the runs' worker thread (to a thread of its own when that one is busy or cannot
// start), unless a run's worker still sends or there are no addresses: the worker reads back the
// snapshot, the events and the settings the run compares against and works out the due tasks
// (prepare_run), and the run's first message brings them (take_run_prepared). `force` queries the watch groups whatever their interval. True when a
// worker was started; the run is in flight from then on, until the worker finds it has no task.
bool start_query_worker(store::Records& records, QueryRun& run, const QueryRunEnv& env, bool force);

// Room in the records' events for all a run can bring: a balance gives an event only for a
// holding the snapshot already keeps, so the snapshot's size bounds the balance events; a
// transaction scan's findings are few, and a task each is room enough for them. A list that
// outgrows its room moves what it holds, tens of thousands of events at once in a long run, into
// memory written then for the first time: a frame of tens of milliseconds.
std::size_t run_events_room(std::size_t events, std::size_t snapshot_keys, std::size_t tasks);

// The worker's first step for a job that came with RunStartInputs: reads the three files, decides
// whether the watch groups are due, and fills the job's tasks, own entries and scan flag. It
// touches nothing of the window's.
RunPrepared prepare_run(RefreshJob& job);

// The window's side of that step, in the frame that takes the message: a snapshot or events file
// that was read and holds other records than the window replaces them (the snapshot less the
// keys of addresses deleted meanwhile), the file's alert flags and watch time are merged in, a
// due watch query is stamped and its save queued on the records' writer (the window does not
// wait for the disk), and the run's progress starts, with room made for its events (the
// worker's list that has it, else here). What is replaced is freed on another thread. False
// when the run has no task: it is over then, its receiver dropped.
bool take_run_prepared(store::Records& records, QueryRun& run, RunPrepared& prepared);

}  // namespace app
