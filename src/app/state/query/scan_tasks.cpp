/*
 * Works out a run's balance queries, in which watch-list addresses are skipped unless
 * watch_groups_due, given to scan_tasks as watch_due, says they are due.
 */
#include "app/state/query/scan_tasks.h"

#include <algorithm>

#include "chains/address.h"
#include "store/settings.h"

namespace app {

bool watch_groups_due(bool force, std::int64_t watch_last, std::uint32_t watch_minutes, std::int64_t now) {
    if (force || watch_last <= 0) return true;
    // The interval is in seconds, and a smaller watch_minutes is raised to store::MINUTES_MIN. For
    // example, 10 minutes, if at least that floor, gives 600, so a watch_last of 1000 is due from
    // now 1600.
    const std::int64_t interval = static_cast<std::int64_t>(std::max(watch_minutes, store::MINUTES_MIN)) * 60;
    // watch_last > 0 and now >= 0 here, so the difference cannot overflow.
    return now - watch_last >= interval;
}

std::vector<ScanTask> scan_tasks(const std::vector<store::AddressEntry>& entries,
                                 const std::unordered_map<std::string, double>& watch_map, bool watch_due) {
    std::vector<ScanTask> tasks;
    for (const auto& entry : entries) {
        // The watch_map lookup is by exact address text.
        if (!watch_due && watch_map.count(entry.addr)) continue;
        const auto cls = chains::classify_address(entry.addr);
        if (!cls.ok()) continue;
        // An address valid on several chains gives one task per chain.
        for (auto chain : cls.chains) tasks.push_back(ScanTask{entry.addr, chain});
    }
    return tasks;
}

}  // namespace app
