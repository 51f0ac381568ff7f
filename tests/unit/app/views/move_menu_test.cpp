// The entries of the move-to-group menu.
#include <gtest/gtest.h>

#include "app/views/move_menu.h"

using app::MoveTarget;

TEST(MoveMenu, ListsEveryOtherGroup) {
    const std::vector<store::Group> groups = {
        {"我的錢包", 1000000, false}, {"Cold", 1000000, false}, {"cold", 1000000, false}, {"鯨魚", 500000, true}};
    struct Case {
        const char* current;
        std::vector<MoveTarget> expected;
    };
    const Case cases[] = {
        {"我的錢包", {{"📁 Cold", "Cold"}, {"📁 cold", "cold"}, {"👁 鯨魚", "鯨魚"}}},
        // Names that differ only in letter case are different groups.
        {"Cold", {{"📁 我的錢包", "我的錢包"}, {"📁 cold", "cold"}, {"👁 鯨魚", "鯨魚"}}},
        // A group name that matches no group: every group is listed.
        {"不存在", {{"📁 我的錢包", "我的錢包"}, {"📁 Cold", "Cold"}, {"📁 cold", "cold"}, {"👁 鯨魚", "鯨魚"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::move_targets(groups, c.current), c.expected) << c.current;
    // Two groups: one entry, the other group.
    EXPECT_EQ(app::move_targets({groups[0], groups[3]}, "鯨魚"), (std::vector<MoveTarget>{{"📁 我的錢包", "我的錢包"}}));
}
