// The records' writer: every record file the program saves while the window is open is written on
// this one thread, in the order the saves were made, so that an older copy of a file never lands
// after a newer one and the window keeps drawing meanwhile; the logic pass takes each outcome in a
// later frame. A finished query run's records are one such save: the snapshot, the value history
// (read and rewritten whole, some 18 MB with a few years of a long list), the change events and
// the settings, in that order. What is lent for a save rather than copied on the UI thread is
// copied at once on a second thread, not behind the writes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/lending.h"
#include "chains/prices.h"
#include "store/records.h"

namespace app {

// What is written, taken when the run ends. The snapshot, the largest of them (a few hundred
// thousand balances with a long list), the events and the list's own texts are only lent: the
// thread that takes what is lent for saves copies them at once (not behind the writes queued
// before), and gives the loan back then.
struct RunRecords {
    const store::Snapshot* snapshot = nullptr;
    // The address texts of the entries outside watch groups, for the value history; held until
    // they are copied, changed in place only once that loan is back.
    std::shared_ptr<const std::vector<std::string>> own;
    chains::PriceMap bitopro_prices;
    const std::vector<store::ChangeEvent>* events = nullptr;  // when the run brought new events
    std::optional<store::Settings> settings;                // when it raised an alert
};

struct RunRecordsSaved {
    std::vector<std::string> errors;         // each failed write's text, in the order written
    std::vector<store::TotalPoint> history;  // the value history's total list as it now stands
    bool settings_saved = false;
};

// A finished run's records being written: the outcome to come, and whether the run's worker
// went without its last message.
class RunSaves {
public:
    RunSaves(base::Receiver<RunRecordsSaved> receiver, bool interrupted)
        : receiver_(std::move(receiver)), interrupted_(interrupted) {}

    base::Receiver<RunRecordsSaved>& receiver() { return receiver_; }
    bool interrupted() const { return interrupted_; }

private:
    base::Receiver<RunRecordsSaved> receiver_;
    bool interrupted_ = false;
};

// Writes the records on the records' writer thread, after the runs that ended before (on this
// thread when none can start), which sends the outcome and then calls `wake`. `loan` is what was
// lent of them: given back (and `wake` called) once they are copied.
RunSaves save_run_records(RunRecords records, base::Loans::Loan loan, bool interrupted, std::function<void()> wake);

// The saves of one change that spans several record files, queued with it in its order: once one
// of them fails, those after it are not made and fail with its text, so the files stay as a
// process killed at that save would leave them. Only the writer's thread reads and sets it.
struct ChangeSaves {
    std::optional<std::string> failure;  // the first failed save's
};

// Saves one record file on the records' writer thread, behind every write queued before it (a
// finished run's among them), so that an older copy of the file never lands after this one;
// sends the outcome, then calls `wake`. On this thread when no writer can start. With `change`,
// it is one of that change's saves.
base::Receiver<store::WriteResult> queue_record_save(std::function<store::WriteResult()> save,
                                                    std::function<void()> wake,
                                                    std::shared_ptr<ChangeSaves> change = nullptr);

// Saves one record file from what the window lent for it, behind every write queued before it, as
// queue_record_save does. `take` runs at once on a thread of its own, not behind the writes: it
// copies what was lent and returns the save of that copy; `loan` is given back and `wake` called
// as soon as it has, and again when the save has landed.
base::Receiver<store::WriteResult> queue_lent_save(std::function<std::function<store::WriteResult()>()> take,
                                                  base::Loans::Loan loan, std::function<void()> wake,
                                                  std::shared_ptr<ChangeSaves> change = nullptr);

// Starts the records' writer thread and the thread that takes what is lent for a save, if they
// are not there yet: the window does as it opens, so that no frame pays for a thread start.
void ready_records_writer();

// Returns once no save queued here (save_run_records, queue_record_save, queue_lent_save) is
// still being written: the process must not end in the middle of one, nor before a save made last.
void wait_for_record_saves();

}  // namespace app
