// What a query run hands to its worker thread and what the worker reports back, message by
// message, to the UI thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/query/scan_tasks.h"
#include "app/state/query/worker_services.h"
#include "base/channel.h"
#include "base/lending.h"
#include "chains/balances.h"
#include "chains/chain.h"
#include "chains/prices.h"
#include "chains/prices_feed.h"
#include "store/records.h"
#include "txscan/records.h"

namespace app {

// Messages of the refresh worker; the variant index is the tag.
// 0: chains::BitoProPrices, once, before any other reply (after RunPrepared when the worker
// prepared the run): each pair key's last price in reply order, without the pairs Binance's
// quotes contradict, and the pairs they agree with; or why none could be read (then no prices).
struct BinanceQuotes {  // 1: once, after the BitoPro messages
    std::optional<std::string> error;
    chains::PriceMap prices;      // by symbol
    chains::QuoteStatsMap stats;  // by symbol
};
struct BitoProStats {  // 2: right after a successful BitoProPrices, never after a failed one
    chains::QuoteStatsMap stats;  // by pair key
};
struct BalanceReply {  // 3: once per task, in task order
    chains::Chain chain = chains::Chain::Btc;
    std::string addr;
    std::optional<std::string> error;
    std::vector<chains::Holding> holdings;
};
struct ScanDone {  // 4: once, only when the run scans transactions
    std::vector<store::ChangeEvent> events;  // kind "poison"
    std::vector<std::string> errors;         // one line per transaction list that failed to load
};
struct CycleFinished {};  // 5: once, last
// 6: once, first, when the worker worked the run out itself (RefreshJob::start): the records the
// run compares against as the files hold them, and what the window takes over from the start.
struct RunPrepared {
    // The file's, when it holds an object other than the snapshot the window holds.
    std::optional<store::Snapshot> snapshot;
    // The file's, when it holds an array of other events than the window holds.
    std::optional<std::vector<store::ChangeEvent>> events;
    // Otherwise the window's own events, copied, in a list with room for all the run can bring
    // (run_events_room), so that the window need not move them to make it. Either comes with
    // that room when the run has tasks.
    std::optional<std::vector<store::ChangeEvent>> events_with_room;
    store::Settings file_settings;                          // "settings.json" (defaults when unreadable)
    bool stamp_watch = false;  // the watch groups are due and there are some: the window stamps watch_last
    std::int64_t now = 0;      // the run's start in Unix seconds, for that stamp
    std::chrono::steady_clock::time_point started;  // the run's start, for the auto query's clock
    std::size_t tasks = 0;     // none: there is no run, and nothing follows
};

using WorkerMsg = std::variant<chains::BitoProPrices, BinanceQuotes, BitoProStats, BalanceReply, ScanDone,
                               CycleFinished, RunPrepared>;

// What the window holds when a run starts, handed to the worker: reading the files, copying the
// list, classifying the addresses and building the run's maps then cost the window nothing. The
// list, the snapshot and the events are lent (QueryRun::lent), the rest copied.
struct RunStartInputs {
    const std::vector<store::AddressEntry>* addresses = nullptr;  // copied first, then given back
    base::Loans::Loan addresses_back;
    // What the files read back are compared with; given back once they are.
    const store::Snapshot* snapshot = nullptr;
    const std::vector<store::ChangeEvent>* events = nullptr;
    base::Loans::Loan records_back;
    std::vector<store::Group> groups;
    store::Settings settings;
    bool force = false;  // the watch groups are queried whatever their interval
    std::int64_t now = 0;
    std::chrono::steady_clock::time_point started;
};

// What the refresh worker owns for one run.
struct RefreshJob {
    base::Sender<WorkerMsg> sender;
    // When present, the worker first works out the three below from it and sends RunPrepared.
    std::optional<RunStartInputs> start;
    std::vector<ScanTask> tasks;                    // in run order
    std::vector<store::AddressEntry> own_entries;  // the user's own addresses when the run started
    std::function<void()> repaint;                  // the GUI's repaint request; may be empty
    bool scan = true;                               // the setting "scan" when the run started
    WorkerServices services = real_worker_services();
};

// The one reply of a recent-transactions thread: the list newest first, or an error text.
struct RecentTxReply {
    std::optional<std::string> error;
    std::vector<txscan::TxRecord> txs;
};

struct RecentTxJob {
    base::Sender<RecentTxReply> sender;
    std::string address;
    std::function<void()> repaint;  // may be empty
    chains::Chain chain = chains::Chain::Btc;
    WorkerServices services = real_worker_services();
};

}  // namespace app
