// The monthly settlement: a CSV text for spreadsheets with, per month of the value history, the
// user's own holdings on the month's last recorded day, their NT$ value, the month's inflow and
// outflow, and the month's total. Built in memory; the caller saves it.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace store {

// Reads "history.json" once. CR LF line ends, no byte-order mark (the save dialog adds it).
std::string monthly_csv(const std::vector<AddressEntry>& own, const std::vector<ChangeEvent>& events);

// The same from a daily map already in memory.
std::string monthly_csv_from(const DailyMap& daily, const std::vector<AddressEntry>& own,
                             const std::vector<ChangeEvent>& events);

}  // namespace store
