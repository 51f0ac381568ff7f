#include "app/state/group_rows.h"

#include "store/snapshot.h"

namespace app {

const std::vector<GroupRow>& group_rows(const App& app) { return app.figures.group_rows(app); }

const LatestEvents& latest_events(const App& app) { return app.figures.latest_events(app); }

LatestEvents latest_event_by_key(const std::vector<store::ChangeEvent>& events) {
    LatestEvents latest;
    for (const store::ChangeEvent& e : events) latest.insert_or_assign(store::snapshot_key(e.addr, e.chain, e.sym), e);
    return latest;
}

double group_total_twd(const App& app, const GroupRow& row) { return app.figures.group_total_twd(app, row.name); }

}  // namespace app
