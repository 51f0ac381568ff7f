// Which balance queries a run makes, and when the watch groups are queried again.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "chains/chain.h"
#include "store/records.h"

namespace app {

// One balance query of a run.
struct ScanTask {
    std::string addr;  // exactly as stored in the address entry
    chains::Chain chain = chains::Chain::Btc;
    bool operator==(const ScanTask&) const = default;
};

// Watch groups are due on a forced run, when they were never queried (watch_last 0 or below), or
// once max(watch_minutes, store::MINUTES_MIN) minutes have passed since the last watch query.
// `now` and `watch_last` are Unix seconds.
bool watch_groups_due(bool force, std::int64_t watch_last, std::uint32_t watch_minutes, std::int64_t now);

// One task per chain an entry's address is valid on, entries in list order; entries whose
// address stands in `watch_map` are left out unless the watch groups are due. Addresses that
// fail classification give no task; duplicate entries give their tasks twice.
std::vector<ScanTask> scan_tasks(const std::vector<store::AddressEntry>& entries,
                                 const std::unordered_map<std::string, double>& watch_map, bool watch_due);

}  // namespace app
