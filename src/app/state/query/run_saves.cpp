#include "app/state/query/run_saves.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <exception>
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
// ahead of it, ready_run_threads) and kept for the process's life, so that no frame pays for a
// thread start.
//
// The records' writer is one: it writes the runs' records and every record file the window saves,
// so that each file's copies land in the order they were made; the process's end waits for every
// write queued to be done. The other takes what the window lends for a save (the address list, the
// snapshot) and copies it at once, not behind the writes: the window gets it back, to change it
// again, without waiting for a disk.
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

// Writes the records in their order; each failed write's text is kept.
RunRecordsSaved write_run_records(const RunRecords& records) {
    RunRecordsSaved saved;
    auto keep = [&saved](const store::WriteResult& r) {
        if (r.error) saved.errors.push_back(*r.error);
    };
    keep(store::save_snapshot(*records.snapshot));
    // The history reads no more of an entry than its address text.
    std::vector<store::AddressEntry> own;
    if (records.own) {
        own.reserve(records.own->size());
        for (const std::string& addr : *records.own) own.push_back(store::AddressEntry{{}, addr, {}, false});
    }
    store::HistoryRecorded recorded = store::record_history(own, *records.snapshot, records.bitopro_prices);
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

}  // namespace

struct RunSaves::Copied {
    std::mutex mutex;
    std::condition_variable done;
    bool copied = false;

    void open() {
        {
            std::lock_guard lock(mutex);
            copied = true;
        }
        done.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return copied; });
    }
};

RunSaves::RunSaves(base::Receiver<RunRecordsSaved> receiver, std::shared_ptr<Copied> copied, bool interrupted)
    : receiver_(std::move(receiver)), copied_(std::move(copied)), interrupted_(interrupted) {}

// The snapshot is lent by the application state, not by this object: a move hands the duty to
// wait over without waiting (the window would otherwise wait for the writer at every run's end).
RunSaves::RunSaves(RunSaves&& other) noexcept
    : receiver_(std::move(other.receiver_)), copied_(std::move(other.copied_)), interrupted_(other.interrupted_) {}

RunSaves& RunSaves::operator=(RunSaves&& other) noexcept {
    if (this != &other) {
        wait_for_copy();
        receiver_ = std::move(other.receiver_);
        copied_ = std::move(other.copied_);
        interrupted_ = other.interrupted_;
        wait_for_copy();
    }
    return *this;
}

RunSaves::~RunSaves() { wait_for_copy(); }

void RunSaves::wait_for_copy() const {
    if (copied_) copied_->wait();
}

RunSaves save_run_records(RunRecords records, bool interrupted, std::function<void()> wake) {
    auto [sender, receiver] = base::make_channel<RunRecordsSaved>();
    auto copied = std::make_shared<RunSaves::Copied>();
    struct Job {
        RunRecords records;
        base::Sender<RunRecordsSaved> sender;
        std::function<void()> wake;
        std::shared_ptr<RunSaves::Copied> copied;
        // The copies the writes are made from, taken at once by the thread that takes loans.
        store::Snapshot snapshot;
        std::vector<store::ChangeEvent> events;
        std::optional<std::string> copy_failed;
    };
    // Shared, so that the records are still there when no thread could take them.
    auto job = std::make_shared<Job>(Job{std::move(records), std::move(sender), std::move(wake), copied, {}, {}, {}});
    enqueue(taker(), [job] {
        try {
            job->snapshot = *job->records.snapshot;
            job->records.snapshot = &job->snapshot;
            if (job->records.events) {
                job->events = *job->records.events;
                job->records.events = &job->events;
            }
        } catch (const std::exception& e) {
            job->copy_failed = std::string("存檔失敗：") + e.what();
        } catch (...) {
            job->copy_failed = "存檔失敗";
        }
        job->copied->open();  // also when the copy failed: nothing is left to wait for
    });
    enqueue(writer(), [job] {
        job->copied->wait();
        RunRecordsSaved saved;
        if (job->copy_failed) {
            saved.errors.push_back(*job->copy_failed);
        } else {
            try {
                saved = write_run_records(job->records);
            } catch (const std::exception& e) {
                saved.errors.push_back(std::string("存檔失敗：") + e.what());
            } catch (...) {
                saved.errors.push_back("存檔失敗");
            }
        }
        (void)job->sender.send(std::move(saved));
        if (job->wake) job->wake();
    });
    return RunSaves(std::move(receiver), std::move(copied), interrupted);
}

namespace {

// Runs a save on the writer's thread: a failure it throws is told as a failed save.
store::WriteResult saved_or_failure(const std::function<store::WriteResult()>& save) {
    try {
        return save();
    } catch (const std::exception& e) {
        return {std::string("存檔失敗：") + e.what()};
    } catch (...) {
        return {"存檔失敗"};
    }
}

}  // namespace

base::Receiver<store::WriteResult> queue_record_save(std::function<store::WriteResult()> save,
                                                    std::function<void()> wake) {
    auto [sender, receiver] = base::make_channel<store::WriteResult>();
    auto job = std::make_shared<std::pair<std::function<store::WriteResult()>, base::Sender<store::WriteResult>>>(
        std::move(save), std::move(sender));
    enqueue(writer(), [job, wake = std::move(wake)] {
        (void)job->second.send(saved_or_failure(job->first));
        if (wake) wake();
    });
    return std::move(receiver);
}

base::Receiver<store::WriteResult> queue_lent_save(std::function<std::function<store::WriteResult()>()> take,
                                                  base::Loans::Loan loan, std::function<void()> wake) {
    using Save = std::function<store::WriteResult()>;
    auto [taken_sender, taken] = base::make_channel<Save>();
    auto [sender, receiver] = base::make_channel<store::WriteResult>();
    struct Take {
        std::function<Save()> take;
        base::Loans::Loan loan;
        base::Sender<Save> taken;
    };
    auto take_job = std::make_shared<Take>(Take{std::move(take), std::move(loan), std::move(taken_sender)});
    auto write_job = std::make_shared<std::pair<base::Receiver<Save>, base::Sender<store::WriteResult>>>(
        std::move(taken), std::move(sender));
    // Queued on both threads now, so that the write keeps its place among the saves.
    enqueue(taker(), [take_job, wake] {
        Save save;
        try {
            save = take_job->take();
        } catch (const std::exception& e) {
            save = [why = std::string("存檔失敗：") + e.what()] { return store::WriteResult{why}; };
        } catch (...) {
            save = [] { return store::WriteResult{"存檔失敗"}; };
        }
        take_job->loan.give_back();
        (void)take_job->taken.send(std::move(save));
        if (wake) wake();  // what was lent may change again
    });
    enqueue(writer(), [write_job, wake = std::move(wake)] {
        auto save = write_job->first.recv();
        store::WriteResult result = save.has_value() ? saved_or_failure(*save.value) : store::WriteResult{"存檔失敗"};
        (void)write_job->second.send(std::move(result));
        if (wake) wake();
    });
    return std::move(receiver);
}

void ready_run_writer() {
    for (Worker* w : {&writer(), &taker()}) {
        std::lock_guard lock(w->mutex);
        (void)w->thread.start([w] { serve(*w); });
    }
}

void wait_for_run_records() {
    Worker& w = writer();
    std::unique_lock lock(w.mutex);
    w.done.wait(lock, [&w] { return w.count == 0; });
}

}  // namespace app
