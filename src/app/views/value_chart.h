// The value chart: the NT$ total of the user's own addresses over the chosen range of days, as a
// line with its bounds, the date of its newest point and a read-out of the point under the
// pointer. The desktop right panel draws it 130 points high, the phone history page 120.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "store/records.h"

namespace app {

// ---- Scaling (pure) ----

// The points drawn at the clock reading `now` (Unix seconds): those at most `range` days old
// (all for 0), with a finite value, in time order. The history is in recording order, which is
// time order unless the clock was set back; a line that ran back in time would leave the box.
std::vector<store::TotalPoint> chart_points(const std::vector<store::TotalPoint>& history, ChartRange range,
                                            std::int64_t now);

struct ChartBox {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Where the points of a chart go: the plot box inside the chart's rectangle, the time span and
// the value bounds (padded by 1 either way when the values lie closer than 1).
struct ChartScale {
    ChartBox plot;
    std::int64_t t0 = 0, t1 = 1;
    double lower = 0, upper = 1;
    float x(std::int64_t t) const;
    float y(double v) const;
};
// For at least one point, in time order.
ChartScale chart_scale(const std::vector<store::TotalPoint>& points, const ChartBox& rect);

// The point whose x lies nearest to `pointer_x`, in whole tenths of a point; the earliest wins
// a tie. For at least one point.
std::size_t nearest_point(const std::vector<store::TotalPoint>& points, const ChartScale& scale, float pointer_x);

// The clock in whole Unix seconds, 0 before 1970.
std::int64_t unix_now();

// ---- Drawing ----

// The range row and the chart, `height` points high.
void total_trend_chart(App& app, float height);

}  // namespace app
