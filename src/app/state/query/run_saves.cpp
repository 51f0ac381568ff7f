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

// The one thread that writes the runs' records (and the saves of those files that come while they
// are still being written), started by the first run (at its start, or at its end if it could not
// start then) and kept for the process's life: a run's end then costs the window no thread start,
// and the records of runs that end close together are written in the order the runs ended. The
// process's end waits for every write queued to be done.
struct Writer {
    std::mutex mutex;
    std::condition_variable work, done;
    std::deque<std::function<void()>> jobs;
    int count = 0;  // queued or being written
    base::KeptThread thread;
};

// Never destroyed: the thread still waits for work when the process ends.
Writer& writer() {
    static auto* w = new Writer;
    return *w;
}

void finished(Writer& w) {
    {
        std::lock_guard lock(w.mutex);
        --w.count;
    }
    w.done.notify_all();
}

void serve(Writer& w) {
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

// Hands a job to the writer thread, behind those queued before it. No thread: the caller waits
// for the job rather than losing it (and a later save tries again to start one).
void enqueue(std::function<void()> job) {
    Writer& w = writer();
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
    if (!copied_) return;
    std::unique_lock lock(copied_->mutex);
    copied_->done.wait(lock, [this] { return copied_->copied; });
}

RunSaves save_run_records(RunRecords records, bool interrupted, std::function<void()> wake) {
    auto [sender, receiver] = base::make_channel<RunRecordsSaved>();
    auto copied = std::make_shared<RunSaves::Copied>();
    struct Job {
        RunRecords records;
        base::Sender<RunRecordsSaved> sender;
        std::function<void()> wake;
        std::shared_ptr<RunSaves::Copied> copied;
    };
    // Shared, so that the records are still there when no thread could take them.
    auto job = std::make_shared<Job>(Job{std::move(records), std::move(sender), std::move(wake), copied});
    auto run = [job] {
        RunRecordsSaved saved;
        try {
            const store::Snapshot snapshot = *job->records.snapshot;
            job->records.snapshot = &snapshot;
            std::vector<store::ChangeEvent> events;
            if (job->records.events) {
                events = *job->records.events;
                job->records.events = &events;
            }
            job->copied->open();
            saved = write_run_records(job->records);
        } catch (const std::exception& e) {
            saved.errors.push_back(std::string("存檔失敗：") + e.what());
        } catch (...) {
            saved.errors.push_back("存檔失敗");
        }
        job->copied->open();  // also when the copy failed: nothing is left to wait for
        (void)job->sender.send(std::move(saved));
        if (job->wake) job->wake();
    };
    enqueue(std::move(run));
    return RunSaves(std::move(receiver), std::move(copied), interrupted);
}

base::Receiver<store::WriteResult> queue_record_save(std::function<store::WriteResult()> save,
                                                    std::function<void()> wake) {
    auto [sender, receiver] = base::make_channel<store::WriteResult>();
    auto job = std::make_shared<std::pair<std::function<store::WriteResult()>, base::Sender<store::WriteResult>>>(
        std::move(save), std::move(sender));
    enqueue([job, wake = std::move(wake)] {
        store::WriteResult result;
        try {
            result = job->first();
        } catch (const std::exception& e) {
            result.error = std::string("存檔失敗：") + e.what();
        } catch (...) {
            result.error = "存檔失敗";
        }
        (void)job->second.send(std::move(result));
        if (wake) wake();
    });
    return std::move(receiver);
}

void ready_run_writer() {
    Writer& w = writer();
    std::lock_guard lock(w.mutex);
    (void)w.thread.start([&w] { serve(w); });
}

void wait_for_run_records() {
    Writer& w = writer();
    std::unique_lock lock(w.mutex);
    w.done.wait(lock, [&w] { return w.count == 0; });
}

}  // namespace app
