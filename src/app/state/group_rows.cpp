#include "app/state/group_rows.h"

#include <cstdio>
#include <cstdlib>

namespace app {

const std::vector<GroupRow>& group_rows(const App& app) {
    const std::vector<GroupRow>& rows = app.figures.group_rows(app);
    // Rows kept from before the list shrank without its change marked (ListFigures::changed)
    // would send every view to entries that are gone. A row's last member is its highest: one
    // look per group catches it before anything reads freed memory.
    for (const GroupRow& row : rows)
        if (!row.indices.empty() && row.indices.back() >= app.records.addresses.size()) {
            std::fputs("ambervane: the address list changed without telling the figures\n", stderr);
            std::abort();
        }
    return rows;
}

const LatestEvents& latest_events(const App& app) { return app.figures.latest_events(app); }

double group_total_twd(const App& app, const GroupRow& row) { return app.figures.group_total_twd(app, row.name); }

}  // namespace app
