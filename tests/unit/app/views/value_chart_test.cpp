// The value chart: which points it draws, where they go, the hover pick, and the view's range
// row, placeholder and read-out.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "app/views/value_chart.h"
#include "chains/texts.h"
#include "support/view_harness.h"

using app::ChartBox;
using store::TotalPoint;
using viewtest::ViewHarness;

namespace {

constexpr std::int64_t DAY = 86400;
constexpr std::int64_t NOW = 1765000000;
const ChartBox RECT{100, 50, 400, 180};  // plot box 106..394 × 66..164

std::vector<std::int64_t> times(const std::vector<TotalPoint>& points) {
    std::vector<std::int64_t> out;
    for (const auto& p : points) out.push_back(p.first);
    return out;
}

}  // namespace

TEST(ValueChart, DrawnPoints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<TotalPoint> history;
        app::ChartRange range;
        std::vector<std::int64_t> drawn;
    };
    const std::vector<Case> cases = {
        {"exactly the range old is drawn, a second more is not",
         {{NOW - 7 * DAY - 1, 1}, {NOW - 7 * DAY, 2}, {NOW, 3}}, 7, {NOW - 7 * DAY, NOW}},
        {"all points for 0", {{0, 1}, {NOW, 2}}, 0, {0, NOW}},
        {"a clock set back: time order", {{NOW - 100, 1}, {NOW - 300, 2}, {NOW - 200, 3}}, 30,
         {NOW - 300, NOW - 200, NOW - 100}},
        {"equal times keep their order", {{NOW, 1}, {NOW - 5, 2}, {NOW, 3}}, 30, {NOW - 5, NOW, NOW}},
        {"a point from the future is drawn", {{NOW + DAY, 1}}, 7, {NOW + DAY}},
        {"no number, no point", {{NOW - 2, nan}, {NOW - 1, inf}, {NOW, 1}}, 0, {NOW}},
        {"extreme times do not overflow the age",
         {{std::numeric_limits<std::int64_t>::min(), 1}, {std::numeric_limits<std::int64_t>::max(), 2}}, 90,
         {std::numeric_limits<std::int64_t>::max()}},
    };
    for (const Case& c : cases) EXPECT_EQ(times(app::chart_points(c.history, c.range, NOW)), c.drawn) << c.name;
    // Equal times: the stored order stays.
    auto same = app::chart_points({{NOW, 1}, {NOW - 5, 2}, {NOW, 3}}, 30, NOW);
    EXPECT_EQ(same[1].second, 1);
    EXPECT_EQ(same[2].second, 3);
}

TEST(ValueChart, Scale) {
    // Ends of the plot box, the middle of both ranges.
    auto s = app::chart_scale({{1000, 10}, {2000, 30}}, RECT);
    EXPECT_EQ(s.t0, 1000);
    EXPECT_EQ(s.t1, 2000);
    EXPECT_FLOAT_EQ(s.x(1000), 106);
    EXPECT_FLOAT_EQ(s.x(2000), 394);
    EXPECT_FLOAT_EQ(s.x(1500), 250);
    EXPECT_FLOAT_EQ(s.y(10), 164);
    EXPECT_FLOAT_EQ(s.y(30), 66);
    EXPECT_FLOAT_EQ(s.y(20), 115);

    // Equal values: bounds padded by 1, the line across the middle.
    s = app::chart_scale({{1000, 5e6}, {2000, 5e6}}, RECT);
    EXPECT_EQ(s.lower, 5e6 - 1);
    EXPECT_EQ(s.upper, 5e6 + 1);
    EXPECT_FLOAT_EQ(s.y(5e6), 115);
    // A spread just below 1 is padded too; 1 is not.
    EXPECT_EQ(app::chart_scale({{1, 10}, {2, 10.5}}, RECT).upper, 11.5);
    EXPECT_EQ(app::chart_scale({{1, 10}, {2, 11}}, RECT).upper, 11);

    // Equal times: one second of span, both on the left edge.
    s = app::chart_scale({{1000, 1}, {1000, 2}}, RECT);
    EXPECT_EQ(s.t1, 1001);
    EXPECT_FLOAT_EQ(s.x(1000), 106);
    s = app::chart_scale({{std::numeric_limits<std::int64_t>::max(), 1}, {std::numeric_limits<std::int64_t>::max(), 2}},
                         RECT);
    EXPECT_FLOAT_EQ(s.x(std::numeric_limits<std::int64_t>::max()), 106);
}

// A history recorded while the clock went back and forth stays inside the plot box, and the
// date label is that of the newest point.
TEST(ValueChart, ClockSetBackStaysInTheBox) {
    const std::vector<TotalPoint> history = {{NOW - 10 * DAY, 100},  {NOW - 2 * DAY, 180}, {NOW - 20 * DAY, 90},
                                             {NOW - 1 * DAY, 200},   {NOW - 25 * DAY, 50}, {NOW - 3 * DAY, 170},
                                             {NOW + 2 * DAY, 210}, {NOW - 29 * DAY, 60}};
    const auto points = app::chart_points(history, 30, NOW);
    ASSERT_EQ(points.size(), history.size());
    const auto s = app::chart_scale(points, RECT);
    EXPECT_EQ(s.t1, NOW + 2 * DAY);
    for (const auto& [t, v] : points) {
        EXPECT_GE(s.x(t), s.plot.left);
        EXPECT_LE(s.x(t), s.plot.right);
        EXPECT_GE(s.y(v), s.plot.top);
        EXPECT_LE(s.y(v), s.plot.bottom);
    }
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_LE(s.x(points[i - 1].first), s.x(points[i].first));
}

TEST(ValueChart, NearestPointInTenths) {
    // A plot box 288.15 points wide: x 106 and 394.15.
    const std::vector<TotalPoint> points = {{0, 1}, {1000, 2}};
    const auto s = app::chart_scale(points, {100, 50, 400.15f, 180});
    struct Case {
        float pointer;
        std::size_t nearest;
    };
    const std::vector<Case> cases = {
        {0, 0},
        {250.0f, 0},
        {250.08f, 0},  // 144.08 against 144.07: the same in tenths, so the earlier stays
        {250.2f, 1},   // 144.2 against 143.95
        {1000, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(app::nearest_point(points, s, c.pointer), c.nearest) << c.pointer;
}

TEST(ValueChartView, PlaceholderRangeAndReadout) {
    ViewHarness h;
    auto a = viewtest::fixture_app();
    const std::int64_t now = app::unix_now();
    a->records.history = {{now - 40 * DAY, 1000}, {now - 35 * DAY, 1500}};
    h.frame([&] { app::total_trend_chart(*a, 130); });
    EXPECT_TRUE(h.shows("查詢幾次之後這裡會畫出總值走勢")) << "30 days: nothing to draw";
    EXPECT_EQ(h.labels(app::ui::ItemKind::Selectable), (std::vector<std::string>{"全部", "90天", "30天", "7天"}));
    EXPECT_TRUE(h.find("30天")->on);
    EXPECT_GT(h.find("全部")->x0, h.find("7天")->x0) << "the first choice stands rightmost";

    ASSERT_TRUE(h.click("90天"));
    EXPECT_EQ(a->view.chart_range, 90u);
    EXPECT_FALSE(h.shows("查詢幾次之後這裡會畫出總值走勢"));
    EXPECT_TRUE(h.shows("NT$1,500"));
    EXPECT_TRUE(h.shows("NT$1,000"));
    const std::string date = chains::local_time_text(now - 35 * DAY).substr(5, 5);
    ASSERT_TRUE(h.shows(date));

    // Hovering near the right end reads out the newest point.
    const auto* upper = h.find("NT$1,500");
    h.hover(ImVec2(1200, upper->y1 + 30));
    EXPECT_TRUE(h.shows(chains::local_time_text(now - 35 * DAY) + "　NT$1,500"));
}
