// The address list seen group by group, and the newest change of every holding: what the desktop
// group list and the phone address list both draw from. Built afresh on every frame.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "store/records.h"

namespace app {

// One group with the positions (in App::addresses, ascending) of the entries whose group name is
// byte for byte its name. An entry naming no group belongs to no row.
struct GroupRow {
    std::string name;
    double big = store::DEFAULT_GROUP_BIG;
    bool watch = false;
    std::vector<std::size_t> indices;
};

// One row per group, in the order of App::groups.
std::vector<GroupRow> group_rows(const App& app);

// "{addr}|{chain key}|{sym}" of an event, as stored in it → the event that stands last in the
// list (the newest) under that key.
using LatestEvents = std::map<std::string, store::ChangeEvent, std::less<>>;
LatestEvents latest_event_by_key(const std::vector<store::ChangeEvent>& events);

// NT$ value of the row's entries.
double group_total_twd(const App& app, const GroupRow& row);

}  // namespace app
