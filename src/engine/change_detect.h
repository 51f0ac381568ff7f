// Balance-change detection against the snapshot, and the one-notification summary of a query run.
// Both run on the UI thread; the snapshot they change is the application state's.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chains/balances.h"
#include "chains/chain.h"
#include "store/records.h"

namespace engine {

struct NotificationSummary {
    std::string title;
    std::string body;  // up to three event lines and a count of the rest, joined by '\n'
    bool urgent = false;
};

inline constexpr std::string_view COLD_OUT_NOTE = "冷錢包有錢轉出！不是你自己轉的，請立刻確認錢包與助記詞是否外洩";

// Compares the holding with the snapshot member "{addr}|{chain key}|{symbol}", always stores the
// new balance there, and returns the change event, if any. `price_twd` is the NT$ price of one
// whole coin; `watch_big` is the watch group's threshold (ignored unless `watch`).
std::optional<store::ChangeEvent> detect_balance_change(store::Snapshot& snapshot, std::string_view addr,
                                                        std::string_view label, bool cold, chains::Chain chain,
                                                        const chains::Holding& holding,
                                                        std::optional<double> price_twd, double dust_twd, bool watch,
                                                        double watch_big);

// What the summary tells of a run's events beyond the first three: their count and the kinds
// among them, counted in as the events come (a run over a long list brings tens of thousands).
struct SummaryCounts {
    std::size_t count = 0;
    bool any_out = false;             // a cold wallet's outflow
    bool any_poison_or_dust = false;  // a poisoning attempt or a dust transfer
    bool any_not_whale = false;       // a change other than a watch group's large one
    void add(const store::ChangeEvent& event);
};

// `events` holds at least one event, in arrival order.
NotificationSummary notification_summary(const std::vector<store::ChangeEvent>& events);
// The same, with `counts` counted over all of `events`.
NotificationSummary notification_summary(std::span<const store::ChangeEvent> events, const SummaryCounts& counts);

}  // namespace engine
