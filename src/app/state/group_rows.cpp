/*
 * Each function forwards to App::figures, passing the app itself; a group's total is looked up by
 * the row's name.
 */
#include "app/state/group_rows.h"

namespace app {

const std::vector<GroupRow>& group_rows(const App& app) { return app.figures.group_rows(app); }

const LatestEvents& latest_events(const App& app) { return app.figures.latest_events(app); }

double group_total_twd(const App& app, const GroupRow& row) { return app.figures.group_total_twd(app, row.name); }

}  // namespace app
