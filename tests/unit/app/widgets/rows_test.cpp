#include <gtest/gtest.h>

#include <vector>

#include "app/widgets/rows.h"

using app::ui::Flow;
using app::ui::FlowSlot;

TEST(Rows, FlowWrapsItemsThatDoNotFit) {
    struct Case {
        const char* what;
        std::vector<float> widths;
        std::vector<FlowSlot> slots;
    };
    // A line from 10 to 110, items 5 apart.
    const std::vector<Case> cases = {
        {"all fit", {30, 30, 30}, {{10, 0}, {45, 0}, {80, 0}}},
        {"exactly to the edge", {50, 45}, {{10, 0}, {65, 0}}},
        {"one point too many", {50, 46}, {{10, 0}, {10, 1}}},
        {"the third starts a new line and the fourth joins it", {40, 40, 40, 20}, {{10, 0}, {55, 0}, {10, 1}, {55, 1}}},
        {"too wide for any line: a line of its own", {20, 150, 20}, {{10, 0}, {10, 1}, {10, 2}}},
        {"too wide as the first item stays on the first line", {150, 20}, {{10, 0}, {10, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Flow flow(10, 110, 5);
        std::vector<FlowSlot> got;
        for (float w : c.widths) got.push_back(flow.place(w));
        EXPECT_EQ(got, c.slots);
    }
}

TEST(Rows, FlowFollowsDrawnWidths) {
    Flow flow(0, 100, 4);
    flow.place(30);
    flow.set_end(60);  // drawn wider than announced
    EXPECT_EQ(flow.place(30), (FlowSlot{64, 0}));
    flow.set_end(94);
    EXPECT_EQ(flow.place(10), (FlowSlot{0, 1}));
}

TEST(Rows, RightToLeftFirstItemRightmostAndCentred) {
    std::vector<ImVec2> sizes = {{40, 20}, {30, 30}, {10, 11}};
    std::vector<ImVec2> at = app::ui::right_to_left_positions(sizes, 200, 50, 30, 5);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0].x, 160);  // ends at the right edge
    EXPECT_EQ(at[0].y, 55);   // (30 - 20) / 2 below the top
    EXPECT_EQ(at[1].x, 125);
    EXPECT_EQ(at[1].y, 50);
    EXPECT_EQ(at[2].x, 110);
    EXPECT_EQ(at[2].y, 59);   // 9.5 down, on a whole pixel
}
