/*
 * Draws the NT$ total's trend line from the recorded history. chart_points keeps the finite points
 * within the chosen range and sorts them by time. chart_scale then fits a plot box, a time span
 * and value bounds to them, and ChartScale::x and y map each point into that box. nearest_point
 * picks the point under the pointer for the hover read-out. total_trend_chart runs these steps in
 * that order each frame, after the range row has had its click.
 */
#include "app/views/value_chart.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "app/widgets/widgets.h"
#include "chains/texts.h"

namespace app {

namespace {

// Seconds in a day; chart_points multiplies the range in days by this.
constexpr std::int64_t DAY = 86400;

// A ratio kept to the box: values at the limits of a double (or not numbers) stay inside.
double unit(double r) {
    // A NaN fails this test and goes to 0, like a negative ratio; above 1 is cut to 1, so +inf
    // lands on the far edge.
    if (!(r >= 0.0)) return 0.0;
    return std::min(r, 1.0);
}

}  // namespace

std::vector<store::TotalPoint> chart_points(const std::vector<store::TotalPoint>& history, ChartRange range,
                                            std::int64_t now) {
    std::vector<store::TotalPoint> out;
    for (const store::TotalPoint& p : history) {
        if (!std::isfinite(p.second)) continue;
        // In 128 bits: neither the age nor the range can overflow, whatever the file holds.
        if (range != 0 && static_cast<__int128>(now) - p.first > static_cast<__int128>(range) * DAY) continue;
        out.push_back(p);
    }
    // Stable, so points recorded with the same second keep their recording order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

float ChartScale::x(std::int64_t t) const {
    // At least a second, also where a double cannot tell two far-off seconds apart.
    const double span = std::max(static_cast<double>(t1) - static_cast<double>(t0), 1.0);
    // For example, with t0 = 1000 and t1 = 2000, t = 1500 gives r = 0.5, the middle of the plot.
    const double r = unit((static_cast<double>(t) - static_cast<double>(t0)) / span);
    return plot.left + (plot.right - plot.left) * static_cast<float>(r);
}

float ChartScale::y(double v) const {
    // chart_scale leaves upper - lower at 1 or more, so the division is not by zero.
    const double r = unit((v - lower) / (upper - lower));
    // Screen y grows downward, so a higher value is drawn nearer the top.
    return plot.bottom - (plot.bottom - plot.top) * static_cast<float>(r);
}

ChartScale chart_scale(const std::vector<store::TotalPoint>& points, const ChartBox& rect) {
    ChartScale s;
    // A 6-point margin at the sides and 16 at the top and bottom keep the line clear of the bound
    // and date labels drawn in those strips.
    s.plot = {rect.left + 6, rect.top + 16, rect.right - 6, rect.bottom - 16};
    s.t0 = points.front().first;
    const std::int64_t last = points.back().first;
    // When all points share one time, t1 is one second later; at the largest time it stays equal,
    // and x's one-second floor on the span covers that.
    s.t1 = last > s.t0 ? last : s.t0 + (s.t0 < std::numeric_limits<std::int64_t>::max() ? 1 : 0);
    double lo = points.front().second, hi = lo;
    for (const auto& [t, v] : points) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // For example, every value being 5000 gives bounds 4999 and 5001, so the flat line runs
    // through the middle.
    if (hi - lo < 1) {
        lo -= 1;
        hi += 1;
    }
    s.lower = lo;
    s.upper = hi;
    return s;
}

std::size_t nearest_point(const std::vector<store::TotalPoint>& points, const ChartScale& scale, float pointer_x) {
    std::size_t best = 0;
    std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Distances of 2.34 and 2.31 both become 23; the strict comparison below keeps the earlier
        // point.
        const auto distance = static_cast<std::int64_t>(std::fabs(scale.x(points[i].first) - pointer_x) * 10.0f);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

namespace {

// "MM-DD" of the local date of a time.
std::string chart_date_label(std::int64_t t) { return chains::local_time_text(t).substr(5, 5); }

// The read-out of a point: its local time, an ideographic space and its value.
std::string chart_point_text(const store::TotalPoint& point) {
    return chains::local_time_text(point.first) + "　" + chains::format_twd(point.second);
}

}  // namespace

std::int64_t unix_now() {
    using namespace std::chrono;
    const auto secs = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    // A clock set before 1970 reads as 0.
    return secs < 0 ? 0 : static_cast<std::int64_t>(secs);
}

// ---------------------------------------------------------------- drawing

namespace {

// The title and the four range choices; a click sets the range.
void chart_range_row(ChartRange& range) {
    ui::label("總值走勢", ui::strong(ui::size::SECTION), zq_theme::ACCENT);
    // 0 days means the whole history, as chart_points treats a range of 0.
    static constexpr std::array<std::pair<std::string_view, ChartRange>, 4> CHOICES = {
        {{"全部", 0}, {"90天", 90}, {"30天", 30}, {"7天", 7}}};
    std::vector<ui::RowItem> items;
    for (const auto& [text, days] : CHOICES) {
        items.push_back({ui::selectable_size(text), [&range, text, days] {
                             // The click writes straight into the view's range; the lambdas run
                             // within this call, while `range` is still valid.
                             if (ui::selectable(text, range == days)) range = days;
                         }});
    }
    ui::right_to_left(items);
}

}  // namespace

void total_trend_chart(App& app, float height) {
    // The range row comes first, so a click this frame already filters the points on the next
    // line.
    chart_range_row(app.view.chart_range);
    const std::vector<store::TotalPoint> points = chart_points(app.records.history, app.view.chart_range, unix_now());

    const ImVec2 min = ImGui::GetCursorScreenPos();
    // The width is at least 1, so the box never collapses when the panel is squeezed.
    const ImVec2 size(std::max(ImGui::GetContentRegionAvail().x, 1.0f), height);
    ImGui::Dummy(size);  // senses hovering only
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 max(min.x + size.x, min.y + size.y);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(min, max, ui::Paint(zq_theme::PAGE_BG).u32(), 4.0f);

    const ui::Paint weak(zq_theme::WEAK_TEXT);
    // With fewer than two points there is no line to draw; returning here also keeps chart_scale's
    // need for at least one point.
    if (points.size() < 2) {
        ui::text_at(ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2), ImVec2(0.5f, 0.5f), "查詢幾次之後這裡會畫出總值走勢",
                    ui::sized(ui::size::HINT), weak);
        return;
    }

    const ChartScale scale = chart_scale(points, {min.x, min.y, max.x, max.y});
    std::vector<ImVec2> line;
    line.reserve(points.size());
    // The line is built in point order, so line[i] is the screen place of points[i] used below.
    for (const auto& [t, v] : points) line.emplace_back(scale.x(t), scale.y(v));
    const ImU32 accent = ui::Paint(zq_theme::ACCENT).u32();
    draw->AddPolyline(line.data(), static_cast<int>(line.size()), accent, ImDrawFlags_None, 2.0f);

    const ui::TextStyle label = ui::sized(ui::size::CHART_LABEL);
    // The upper bound at the top left, the lower at the bottom left and the newest point's date at
    // the bottom right.
    ui::text_at(ImVec2(min.x + 4, min.y + 1), ImVec2(0, 0), chains::format_twd(scale.upper), label, weak);
    ui::text_at(ImVec2(min.x + 4, max.y - 1), ImVec2(0, 1), chains::format_twd(scale.lower), label, weak);
    ui::text_at(ImVec2(max.x - 4, max.y - 1), ImVec2(1, 1), chart_date_label(scale.t1), label, weak);

    if (hovered) {
        // Only the pointer's x counts: the nearest point in time is marked, whatever the pointer's
        // height.
        const std::size_t i = nearest_point(points, scale, ImGui::GetIO().MousePos.x);
        draw->AddCircleFilled(line[i], 3.5f, accent);
        // The chart's rectangle is still the last item: the read-out is its hover text.
        ui::hover_text(chart_point_text(points[i]));
    }
}

}  // namespace app
