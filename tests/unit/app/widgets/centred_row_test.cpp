/*
 * Checks where centred_row_layout puts items. They fill a line from x 10 to 110, with gaps of 5
 * between items and 4 between lines, and wrap when the next item would pass the end. Each item
 * sits centred on the tallest item of its line.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/widgets/centred_row.h"

using app::ui::centred_row_layout;

TEST(CentredRow, ItemsStandCentredOnTheirLine) {
    struct Case {
        const char* what;
        std::vector<ImVec2> sizes;
        std::vector<ImVec2> at;
        float height;
    };
    // A line from 10 to 110 starting at y 100, items 5 apart, lines 4 apart.
    const std::vector<Case> cases = {
        {"one line, centred on the tallest", {{20, 10}, {30, 30}, {10, 15}}, {{10, 110}, {35, 100}, {70, 107}}, 30},
        {"a second line as tall as its own tallest item",
         {{40, 30}, {40, 10}, {40, 20}, {20, 12}},
         {{10, 100}, {55, 110}, {10, 134}, {55, 138}},
         54},
        {"an item wider than the line gets a line of its own",
         {{20, 10}, {150, 10}},
         {{10, 100}, {10, 114}},
         24},
        {"nothing", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In case one, x goes 10, then 10+20+5=35, then 35+30+5=70. The tallest item is 30, so the
        // 15-high item drops by 7.5 and lands on 107.
        auto layout = centred_row_layout(c.sizes, 10, 110, 100, 5, 4);
        ASSERT_EQ(layout.at.size(), c.at.size());
        for (std::size_t i = 0; i < c.at.size(); ++i) {
            EXPECT_EQ(layout.at[i].x, c.at[i].x) << i;
            EXPECT_EQ(layout.at[i].y, c.at[i].y) << i;
        }
        EXPECT_EQ(layout.height, c.height);
    }
}
