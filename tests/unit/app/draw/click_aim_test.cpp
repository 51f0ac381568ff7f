// The click rule on a fake clock: which presses count when controls come under a resting pointer,
// the pointer moves, the wheel turns or keys come, and how a lazy list keeps it by itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/draw/click_aim.h"
#include "app/widgets/widgets.h"
#include "support/view_harness.h"

namespace {

constexpr double DOUBLE_CLICK = 0.4;
constexpr float SLACK = 6;
constexpr ImGuiID CONFIRM = 1, NEXT = 2, OTHER = 3;

// One frame as the rule sees it: when, what it drew under the pointer, and the user's input.
struct Step {
    double time;
    ImGuiID under;
    bool press = false;
    float x = 100;  // the pointer's place across (it stays at one height)
    bool wheel = false, keys = false;
};

// Runs the frames as the toolkit's hooks do (a press first asked about at the frame's start,
// before any control saw it; what the frame drew given at its end) and says, for each press in
// order, whether it counted.
std::vector<bool> presses_counted(const std::vector<Step>& steps) {
    app::ClickAim rule;
    std::vector<bool> counted;
    for (const Step& s : steps) {
        app::ClickAim::Frame f;
        f.time = s.time;
        f.pointer = ImVec2(s.x, 50);
        f.pointer_in = true;
        f.wheel = s.wheel;
        f.keys = s.keys;
        f.pressed = s.press;
        const bool dropped = rule.drops_press(f, DOUBLE_CLICK, SLACK);
        f.hovered = s.under;
        f.pressed = s.press && !dropped;
        const bool taken_back = rule.takes_back(f, DOUBLE_CLICK, SLACK);
        if (s.press) counted.push_back(!dropped && !taken_back);
    }
    return counted;
}

}  // namespace

TEST(ClickAim, APressCountsOnlyWhereTheUserAimed) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<bool> counted;
    };
    const std::vector<Case> cases = {
        {"a double-click: the second press finds what came under the pointer",
         {{0.00, CONFIRM, true}, {0.02, NEXT}, {0.12, NEXT, true}}, {true, false}},
        {"a click on what came, once the double-click time has passed",
         {{0.00, CONFIRM, true}, {0.02, NEXT}, {0.50, NEXT, true}}, {true, true}},
        {"a triple-click: the third press is late for what came but quick after the second",
         {{0.00, CONFIRM, true}, {0.07, NEXT}, {0.26, NEXT, true}, {0.52, NEXT, true}}, {true, false, false}},
        {"as many quick presses as the user makes act once; one after a pause acts",
         {{0.00, CONFIRM, true}, {0.07, NEXT}, {0.26, NEXT, true}, {0.52, NEXT, true}, {0.78, NEXT, true},
          {1.30, NEXT, true}},
         {true, false, false, false, true}},
        {"a control that came in the frame of the press is taken back",
         {{0.00, CONFIRM, true}, {0.10, NEXT, true}}, {true, false}},
        {"quick clicks on a control that stays under the pointer all count",
         {{0.00, CONFIRM, true}, {0.10, CONFIRM, true}, {0.20, CONFIRM, true}, {0.30, CONFIRM, true}},
         {true, true, true, true}},
        {"the pointer moved to what came: aimed",
         {{0.00, CONFIRM, true}, {0.02, NEXT}, {0.10, NEXT, true, 120}}, {true, true}},
        {"two controls clicked 0.2 s apart, the pointer moved between",
         {{0.00, CONFIRM, true}, {0.10, OTHER, false, 160}, {0.20, OTHER, true, 160}}, {true, true}},
        {"a drift within the slack still rests",
         {{0.00, CONFIRM, true}, {0.02, NEXT, false, 104}, {0.12, NEXT, true, 104}}, {true, false}},
        {"the wheel turned: the user looks for something else",
         {{0.00, CONFIRM, true}, {0.02, NEXT}, {0.06, NEXT, false, 100, true}, {0.12, NEXT, true}}, {true, true}},
        {"keys came: the last click is not what changed the screen",
         {{0.00, CONFIRM, true}, {0.02, NEXT}, {0.06, NEXT, false, 100, false, true}, {0.12, NEXT, true}},
         {true, true}},
        {"nothing came: a second quick press on the same control counts",
         {{0.00, CONFIRM, true}, {0.02, CONFIRM}, {0.12, CONFIRM, true}}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(presses_counted(c.steps), c.counted);
    }
}

// A list of removable rows that tells its rows apart by nothing but their place keeps the rule:
// the list draws each row in a scope of its own, by the row's key. A double-click on the first
// row's button removes that row only, though the second row's button takes its place.
TEST(ClickAim, ALazyListTellsItsRowsApart) {
    viewtest::ViewHarness h;
    std::vector<std::string> rows = {"甲", "乙", "丙"};
    std::uint64_t layout = 0;
    h.frame([&] {
        app::ui::LazyList list("##rows", layout);
        if (list.describing())
            for (std::size_t i = 0; i < rows.size(); ++i) list.row(app::ui::text_key(rows[i], 0), 0, i);
        std::optional<std::size_t> gone;
        list.draw([&](std::uint64_t i) {
            // Its own ids by its number only, as a careless row might make them.
            ImGui::PushID(static_cast<int>(i));
            app::ui::label(rows[i]);
            ImGui::SameLine();
            if (app::ui::button("移除")) gone = i;
            ImGui::PopID();
        });
        if (!gone) return;
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*gone));
        ++layout;
    });
    h.settle();
    ASSERT_TRUE(h.double_click("移除"));
    h.settle();
    EXPECT_EQ(rows, (std::vector<std::string>{"乙", "丙"}));
}
