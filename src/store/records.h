// The program's records as they live in the data folder. Plain data only: loading, saving and
// the rules that act on them sit in the headers named for each file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/int128.h"
#include "store/snapshot_map.h"

namespace store {

// Outcome of a save: no error, or a ready-to-show text ("建資料夾失敗：…", "存檔失敗（{file name}）：…").
struct WriteResult {
    std::optional<std::string> error;
    bool ok() const { return !error.has_value(); }
};

// One watched address ("addresses.json").
struct AddressEntry {
    std::string label;  // the user's text about the address, may be empty
    std::string addr;   // exactly as entered; key of the snapshot and of the watch thresholds
    std::string group;  // group name, never empty after loading
    bool cold = false;  // cold wallet: an outflow raises the alarm
    bool operator==(const AddressEntry&) const = default;
};

inline constexpr double DEFAULT_GROUP_BIG = 1000000.0;
inline constexpr double GROUP_BIG_MAX = 1e13;  // a group's "big" stays within 0..this

// One group of the address list ("groups.json").
struct Group {
    std::string name;                // trimmed, non-empty after loading
    double big = DEFAULT_GROUP_BIG;  // NT$ from which a change on a watch group counts as large
    bool watch = false;              // watch group: observed, but not the user's own
    bool operator==(const Group&) const = default;
};

// One detected change ("events.json"), oldest first in the list.
struct ChangeEvent {
    std::string time;   // local time "YYYY-MM-DD HH:MM"
    std::string label;  // the entry's label at the time
    std::string addr;
    std::string chain;  // chain key; an unknown key is kept as read
    std::string sym;
    std::uint32_t dec = 0;
    base::i128 delta = 0;     // raw units, positive = incoming
    std::optional<double> twd;  // NT$ value of delta when a price was known
    bool dust = false;
    std::string kind;  // "" ordinary, "out" cold-wallet outflow, "whale", "poison"
    std::string note;
    std::string txid;
    bool operator==(const ChangeEvent&) const = default;
};

// The user's settings ("settings.json"); defaults are those of a fresh install.
struct Settings {
    double dust_twd = 30.0;              // 0..100000
    std::int64_t watch_last = 0;         // Unix seconds of the last watch-group query, 0 = never
    std::uint32_t minutes = 30;          // 5..1440
    std::uint32_t watch_minutes = 60;    // 5..1440
    bool auto_query = true;              // member "auto" (a C++ keyword)
    bool show_zero = false;
    bool dust_alert = false;
    bool notify = true;
    bool tray = true;
    bool cold_alert = false;
    bool scan = true;
    bool operator==(const Settings&) const = default;
};

// "snapshot.json": "{addr}|{chain key}|{symbol}" → last known raw balance as a decimal string.
// A member that is not a usable string is kept as it is and written back unchanged.
// (store::Snapshot, in store/snapshot_map.h)

// One holding of one day in "history.json".
struct DailyRow {
    std::string addr;
    std::string chain;  // chain key
    std::string sym;
    std::uint32_t dec = 0;
    base::i128 amount = 0;      // raw balance, confirmed plus pending
    std::optional<double> price;  // NT$ per whole coin, none when no price was known
    bool operator==(const DailyRow&) const = default;
};

// (Unix seconds, NT$ total) of one recording.
using TotalPoint = std::pair<std::int64_t, double>;
// Local date "YYYY-MM-DD" → that day's rows, in ascending date order.
using DailyMap = std::map<std::string, std::vector<DailyRow>>;

// "history.json".
struct History {
    std::vector<TotalPoint> total;  // time order, at most 4000 written
    DailyMap daily;                 // at most 1100 dates written
};

inline constexpr std::size_t HISTORY_MAX_POINTS = 4000;
inline constexpr std::size_t HISTORY_MAX_DATES = 1100;

// The records the program holds while it runs, as loaded and as last saved or about to be.
struct Records {
    std::vector<AddressEntry> addresses;
    std::vector<Group> groups;
    Settings settings;
    std::vector<ChangeEvent> events;  // oldest first
    Snapshot snapshot;
    std::vector<TotalPoint> history;  // the value history's total list
};

}  // namespace store
