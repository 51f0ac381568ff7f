// Value history: "history.json" with the NT$ total over time and the daily holdings.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "chains/prices.h"
#include "store/records.h"

namespace store {

std::vector<TotalPoint> load_total_history();
DailyMap load_daily_history();
std::optional<DailyRow> read_daily_row(const nlohmann::json& element);

// The whole file's JSON value as it is written.
nlohmann::json history_json(const History& history);

// What a recording did: the file write's result and, once the file is written, the total list
// it holds (what load_total_history would now read back).
struct HistoryRecorded : WriteResult {
    std::optional<std::vector<TotalPoint>> total;
};

// Records one point and today's rows after a finished query run; does nothing when the
// BitoPro price map is empty. The oldest dates are left out while the file would be larger than
// a record file may be (MAX_RECORD_FILE_BYTES), so that it can always be read back.
HistoryRecorded record_history(const std::vector<AddressEntry>& own, const Snapshot& snapshot,
                               const chains::PriceMap& bitopro_prices);

// The same at a given clock reading (Unix seconds), so recordings can be placed in time.
HistoryRecorded record_history_at(const std::vector<AddressEntry>& own, const Snapshot& snapshot,
                                  const chains::PriceMap& bitopro_prices, std::int64_t now);

}  // namespace store
