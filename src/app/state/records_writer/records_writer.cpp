#include "app/state/records_writer/records_writer.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "base/kept_thread.h"
#include "store/events.h"
#include "store/history.h"
#include "store/settings.h"
#include "store/snapshot.h"

namespace app {

namespace {

// A thread that does its jobs one at a time in the order they came, started on first need (or
// ahead of it, ready_records_writer) and kept for the process's life, so that no frame pays for a
// thread start.
//
// The records' writer is one: it writes the runs' records and every record file the window saves,
// so that each file's copies land in the order they were made; the process's end waits for every
// write queued to be done. The other takes what the window lends for a save (the address list, the
// snapshot; at a run's end the snapshot, the events and the own texts) and copies it at once, not
// behind the writes: the window gets it back, to change it again, without waiting for a disk.
struct Worker {
    std::mutex mutex;
    std::condition_variable work, done;
    std::deque<std::function<void()>> jobs;
    int count = 0;  // queued or being done
    base::KeptThread thread;
};

// Never destroyed: the threads still wait for work when the process ends.
Worker& writer() {
    static auto* w = new Worker;
    return *w;
}

Worker& taker() {
    static auto* w = new Worker;
    return *w;
}

void finished(Worker& w) {
    {
        std::lock_guard lock(w.mutex);
        --w.count;
    }
    w.done.notify_all();
}

void serve(Worker& w) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(w.mutex);
            w.work.wait(lock, [&w] { return !w.jobs.empty(); });
            job = std::move(w.jobs.front());
            w.jobs.pop_front();
        }
        job();
        finished(w);
    }
}

// A finished run's records as the writes are made from them, copied from what was lent.
struct RunRecordsCopy {
    store::Snapshot snapshot;
    // The history reads no more of an entry than its address text.
    std::vector<store::AddressEntry> own;
    chains::PriceMap bitopro_prices;
    std::optional<std::vector<store::ChangeEvent>> events;
    std::optional<store::Settings> settings;
};

// Writes the records in their order; each failed write's text is kept.
RunRecordsSaved write_run_records(const RunRecordsCopy& records) {
    RunRecordsSaved saved;
    auto keep = [&saved](const store::WriteResult& r) {
        if (r.error) saved.errors.push_back(*r.error);
    };
    keep(store::save_snapshot(records.snapshot));
    store::HistoryRecorded recorded = store::record_history(records.own, records.snapshot, records.bitopro_prices);
    keep(recorded);
    // Nothing recorded (no prices, or a failed write): the chart shows what the file holds.
    saved.history = recorded.total ? std::move(*recorded.total) : store::load_total_history();
    if (records.events) keep(store::save_events(*records.events));
    if (records.settings) {
        const store::WriteResult r = store::save_settings(*records.settings);
        saved.settings_saved = r.ok();
        keep(r);
    }
    return saved;
}

// Hands a job to the thread, behind those queued before it. No thread: the caller does the job
// rather than losing it (and a later job tries again to start one).
void enqueue(Worker& w, std::function<void()> job) {
    bool queued = false;
    {
        std::lock_guard lock(w.mutex);
        ++w.count;
        if (w.thread.start([&w] { serve(w); })) {
            w.jobs.emplace_back(std::move(job));
            queued = true;
        }
    }
    if (queued) {
        w.work.notify_one();
    } else {
        job();
        finished(w);
    }
}

// The text of the failure being handled, which a copy or a write threw.
std::string failure_text() {
    try {
        throw;
    } catch (const std::exception& e) {
        return std::string("存檔失敗：") + e.what();
    } catch (...) {
        return "存檔失敗";
    }
}

// Runs a save on the writer's thread: a failure it throws is told as a failed save.
store::WriteResult saved_or_failure(const std::function<store::WriteResult()>& save) {
    try {
        return save();
    } catch (...) {
        return {failure_text()};
    }
}

const std::optional<std::string>& failure_of(const store::WriteResult& r) { return r.error; }
std::optional<std::string> failure_of(const RunRecordsSaved& saved) {
    if (saved.errors.empty()) return std::nullopt;
    return saved.errors.front();
}

// The outcome of a write of `change` (none: a write of its own), made by `write` unless a save of
// the change before it failed; `failed` makes the outcome of a failure's text.
template <class Outcome, class Write>
Outcome written_within(const std::shared_ptr<ChangeSaves>& change, Write write, Outcome (*failed)(std::string)) {
    if (change && change->failure) return failed(*change->failure);
    Outcome outcome = write();
    if (change) change->failure = failure_of(outcome);
    return outcome;
}

store::WriteResult failed_save(std::string why) { return {std::move(why)}; }

// Writes what was lent, behind every write queued before: `take` runs at once on the thread that
// takes loans, not behind the writes; it copies what was lent and returns the write of that copy.
// `loan` is given back and `wake` called as soon as it has, and again when the write is done.
// `failed` makes the outcome of a copy or a write that threw.
template <class Outcome>
base::Receiver<Outcome> queue_taken_write(std::function<std::function<Outcome()>()> take, base::Loans::Loan loan,
                                          std::function<void()> wake, Outcome (*failed)(std::string),
                                          std::shared_ptr<ChangeSaves> change) {
    using Write = std::function<Outcome()>;
    auto [taken_sender, taken] = base::make_channel<Write>();
    auto [sender, receiver] = base::make_channel<Outcome>();
    struct Take {
        std::function<Write()> take;
        base::Loans::Loan loan;
        base::Sender<Write> taken;
    };
    auto take_job = std::make_shared<Take>(Take{std::move(take), std::move(loan), std::move(taken_sender)});
    auto write_job = std::make_shared<std::pair<base::Receiver<Write>, base::Sender<Outcome>>>(std::move(taken),
                                                                                               std::move(sender));
    // Queued on both threads now, so that the write keeps its place among the saves.
    enqueue(taker(), [take_job, wake, failed] {
        Write write;
        try {
            write = take_job->take();
        } catch (...) {
            write = [failed, why = failure_text()] { return failed(why); };
        }
        take_job->take = nullptr;  // nor holds any of what was lent
        take_job->loan.give_back();
        (void)take_job->taken.send(std::move(write));
        if (wake) wake();  // what was lent may change again
    });
    enqueue(writer(), [write_job, wake = std::move(wake), failed, change = std::move(change)] {
        auto write = write_job->first.recv();
        Outcome outcome = written_within(change, [&write, failed]() -> Outcome {
            if (!write.has_value()) return failed("存檔失敗");
            try {
                return (*write.value)();
            } catch (...) {
                return failed(failure_text());
            }
        }, failed);
        (void)write_job->second.send(std::move(outcome));
        if (wake) wake();
    });
    return std::move(receiver);
}

RunRecordsSaved failed_run_writes(std::string why) {
    RunRecordsSaved saved;
    saved.errors.push_back(std::move(why));
    return saved;
}

}  // namespace

RunSaves save_run_records(RunRecords records, base::Loans::Loan loan, bool interrupted, std::function<void()> wake) {
    auto take = [records = std::move(records)]() -> std::function<RunRecordsSaved()> {
        auto copy = std::make_shared<RunRecordsCopy>();
        copy->snapshot = *records.snapshot;
        if (records.own) {
            copy->own.reserve(records.own->size());
            for (const std::string& addr : *records.own) copy->own.push_back(store::AddressEntry{{}, addr, {}, false});
        }
        copy->bitopro_prices = records.bitopro_prices;
        if (records.events) copy->events = *records.events;
        copy->settings = records.settings;
        return [copy] { return write_run_records(*copy); };
    };
    auto outcome =
        queue_taken_write<RunRecordsSaved>(std::move(take), std::move(loan), std::move(wake), &failed_run_writes, nullptr);
    return RunSaves(std::move(outcome), interrupted);
}

base::Receiver<store::WriteResult> queue_record_save(std::function<store::WriteResult()> save,
                                                    std::function<void()> wake, std::shared_ptr<ChangeSaves> change) {
    auto [sender, receiver] = base::make_channel<store::WriteResult>();
    auto job = std::make_shared<std::pair<std::function<store::WriteResult()>, base::Sender<store::WriteResult>>>(
        std::move(save), std::move(sender));
    enqueue(writer(), [job, wake = std::move(wake), change = std::move(change)] {
        (void)job->second.send(written_within(change, [&job] { return saved_or_failure(job->first); }, &failed_save));
        if (wake) wake();
    });
    return std::move(receiver);
}

base::Receiver<store::WriteResult> queue_lent_save(std::function<std::function<store::WriteResult()>()> take,
                                                  base::Loans::Loan loan, std::function<void()> wake,
                                                  std::shared_ptr<ChangeSaves> change) {
    return queue_taken_write<store::WriteResult>(std::move(take), std::move(loan), std::move(wake), &failed_save,
                                                 std::move(change));
}

void ready_records_writer() {
    for (Worker* w : {&writer(), &taker()}) {
        std::lock_guard lock(w->mutex);
        (void)w->thread.start([w] { serve(*w); });
    }
}

void wait_for_record_saves() {
    Worker& w = writer();
    std::unique_lock lock(w.mutex);
    w.done.wait(lock, [&w] { return w.count == 0; });
}

}  // namespace app
