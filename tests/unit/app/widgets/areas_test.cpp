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
