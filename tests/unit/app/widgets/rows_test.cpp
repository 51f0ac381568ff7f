/*
 * Tests the row helpers. Flow places items along a line and moves to the next line index when one
 * would pass the end. right_to_left_positions lays items out leftward from a right edge, each
 * centred in the row height. fitted_widths shrinks the items that may give up width.
 */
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
    // set_end reports where the last item really ended, so the next one starts at 60+4=64.
    flow.set_end(60);  // drawn wider than announced
    EXPECT_EQ(flow.place(30), (FlowSlot{64, 0}));
    flow.set_end(94);
    // 94+4+10=108 passes 100, so the item wraps.
    EXPECT_EQ(flow.place(10), (FlowSlot{0, 1}));
}

TEST(Rows, RightToLeftFirstItemRightmostAndCentred) {
    std::vector<ImVec2> sizes = {{40, 20}, {30, 30}, {10, 11}};
    std::vector<ImVec2> at = app::ui::right_to_left_positions(sizes, 200, 50, 30, 5);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0].x, 160);  // ends at the right edge
    EXPECT_EQ(at[0].y, 55);   // (30 - 20) / 2 below the top
    // Each item ends 5 left of the previous one's start: 160-5-30=125, then 125-5-10=110.
    EXPECT_EQ(at[1].x, 125);
    EXPECT_EQ(at[1].y, 50);
    EXPECT_EQ(at[2].x, 110);
    EXPECT_EQ(at[2].y, 59);   // 9.5 down, on a whole pixel
}

TEST(Rows, FittedWidthsCutTheItemsThatMayGiveUpWidth) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, bool>> items;  // width, may give up width
        float room;
        std::vector<float> widths;
        bool fits;
    };
    // Items 5 apart; an item that gives up width keeps at least 20.
    const std::vector<Case> cases = {
        {"all fit as they are", {{50, true}, {30, false}}, 100, {50, 30}, true},
        {"the name gives up what is missing", {{100, true}, {30, false}}, 100, {65, 30}, true},
        {"the first that may gives first, the next the rest",
         {{40, true}, {30, true}, {10, false}}, 60, {20, 20, 10}, true},
        {"nothing may give: too wide", {{80, false}, {30, false}}, 100, {80, 30}, false},
        {"down to the least and still too wide", {{100, true}, {70, false}}, 80, {20, 70}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<app::ui::RowItem> items;
        for (auto [width, gives] : c.items) {
            app::ui::RowItem item{ImVec2(width, 10), [] {}};
            // Only items with a fit callback may give up width.
            if (gives) item.fit = [](float) {};
            items.push_back(item);
        }
        // Third case: 40+5+30+5+10=90 overshoots 60 by 30. The first item can only drop to 20,
        // giving 20, so the second gives the other 10.
        const app::ui::FittedWidths got = app::ui::fitted_widths(items, c.room, 5, 20);
        EXPECT_EQ(got.widths, c.widths);
        EXPECT_EQ(got.fits, c.fits);
    }
}
