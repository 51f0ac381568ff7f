#include "app/state/group_rows.h"

#include "app/state/valuation.h"
#include "store/snapshot.h"

namespace app {

std::vector<GroupRow> group_rows(const App& app) {
    std::vector<GroupRow> rows;
    rows.reserve(app.groups.size());
    for (const store::Group& g : app.groups) {
        GroupRow row{g.name, g.big, g.watch, {}};
        for (std::size_t i = 0; i < app.addresses.size(); ++i)
            if (app.addresses[i].group == g.name) row.indices.push_back(i);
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
