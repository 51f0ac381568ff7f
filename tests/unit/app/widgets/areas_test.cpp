// A scroll area as tall as its content, up to a bound.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/widgets/widgets.h"
#include "support/view_harness.h"

namespace ui = app::ui;
using viewtest::ViewHarness;

TEST(Areas, FittedScrollAreaIsAsTallAsItsContentUpToItsBound) {
    ViewHarness h;
    int lines = 2;
    h.frame([&] {
        ui::fitted_scroll_area("##area", 120, [&] {
            for (int i = 0; i < lines; ++i) ui::label("第 " + std::to_string(i + 1) + " 行");
        });
        ui::label("下面");
    });
    h.frame();
    const float short_gap = h.find("下面")->y0 - h.find("第 1 行")->y0;
    EXPECT_LT(short_gap, 60);
    lines = 30;
    h.frame();
    h.frame();
    const float tall_gap = h.find("下面")->y0 - h.find("第 1 行")->y0;
    EXPECT_NEAR(tall_gap, 120 + ImGui::GetStyle().ItemSpacing.y, 0.5f);
    EXPECT_FALSE(h.find("第 30 行")->visible);
}

// Rows never measured are built a few dozen a frame outside the view (those in it always), so a
// list that grew by thousands at once keeps its frames short; later frames measure the rest, and
// then only the rows in view are built.
TEST(Areas, LazyColumnMeasuresNewRowsAFewDozenAFrame) {
    ViewHarness h({400, 300});
    constexpr unsigned ROWS = 1000;
    int built = 0;
    bool last_row_built = false;
    h.frame([&] {
        built = 0;
        last_row_built = false;
        ui::LazyColumn column;
        for (unsigned k = 0; k < ROWS; ++k)
            column.row(ui::text_key("row", k + 1), 0, [&] {
                ++built;
                last_row_built = k + 1 == ROWS;
                ImGui::Dummy(ImVec2(10, 20));
            });
    });
    EXPECT_LE(built, 64 + 20) << "the rows in view and a few dozen others";
    EXPECT_FALSE(last_row_built);
    int frames = 0;
    while (built > 20 && ++frames < 40) h.frame();
    EXPECT_LE(frames, static_cast<int>(ROWS / 64 + 2)) << "every row measured within a few frames";
    // Scrolled to the end, the last row is drawn in its measured place.
    ImGui::SetScrollY(ImGui::FindWindowByName("##view"), 1e9f);
    h.frame();
    h.frame();
    EXPECT_TRUE(last_row_built);
}
