#include "app/state/group_rows.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/state/valuation.h"
#include "store/snapshot.h"

namespace app {

std::vector<GroupRow> group_rows(const App& app) {
    // The entries by group name first: one pass over the entries and one look-up per group,
    // whatever the number of groups.
    std::unordered_map<std::string_view, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < app.addresses.size(); ++i) members[app.addresses[i].group].push_back(i);
    std::vector<GroupRow> rows;
    rows.reserve(app.groups.size());
    for (const store::Group& g : app.groups) {
        GroupRow row{g.name, g.big, g.watch, {}};
        if (auto it = members.find(g.name); it != members.end()) row.indices = it->second;
        rows.push_back(std::move(row));
    }
    return rows;
}

LatestEvents latest_event_by_key(const std::vector<store::ChangeEvent>& events) {
    LatestEvents latest;
    for (const store::ChangeEvent& e : events) latest.insert_or_assign(store::snapshot_key(e.addr, e.chain, e.sym), e);
    return latest;
}

double group_total_twd(const App& app, const GroupRow& row) {
    double sum = 0.0;
    for (std::size_t i : row.indices)
        if (i < app.addresses.size()) sum += address_value_twd(app, app.addresses[i].addr);
    return sum;
}

}  // namespace app
