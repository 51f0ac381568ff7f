// The records a finished query run writes: the snapshot, the value history (read and rewritten
// whole, some 18 MB with a few years of a long list), the change events and the settings. They
// are written in that order on a thread of their own, so the window keeps drawing meanwhile;
// the logic pass takes the outcome in a later frame.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "chains/prices.h"
#include "store/records.h"

namespace app {

// Copies of what is written, taken when the run ends.
struct RunRecords {
    store::Snapshot snapshot;
    std::vector<store::AddressEntry> own;  // the entries outside watch groups, for the value history
    chains::PriceMap bitopro_prices;
    std::optional<std::vector<store::ChangeEvent>> events;  // when the run brought new events
    std::optional<store::Settings> settings;                // when it raised an alert
};

struct RunRecordsSaved {
    std::vector<std::string> errors;         // each failed write's text, in the order written
    std::vector<store::TotalPoint> history;  // the value history's total list as it now stands
    bool settings_saved = false;
};

// Writes the records on the calling thread.
RunRecordsSaved write_run_records(const RunRecords& records);

// Writes the records on a new thread (on this one when none can start), which sends the outcome
// and then calls `wake`.
base::Receiver<RunRecordsSaved> save_run_records(RunRecords records, std::function<void()> wake);

// Returns once no write that save_run_records started is still going: the process must not end
// in the middle of one.
void wait_for_run_records();

}  // namespace app
