// The shared windows as the UI pass draws them: a window opened again shows, from its first
// frame on screen, centred and at the size of what it holds now.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "app/draw/ui_text.h"
#include "app/shell/frame.h"
#include "support/view_harness.h"
#include "unit/app/state/helpers.h"

namespace {

using viewtest::Screen;
using viewtest::ViewHarness;

struct Seen {
    bool visible = false;
    ImVec2 pos, size;
};

Seen import_window() {
    const ImGuiWindow* w = ImGui::FindWindowByName(app::ui_text("匯入／新增地址").c_str());
    if (!w || !w->Active || w->Hidden) return {};
    return {true, w->Pos, w->Size};
}

class SharedWindow : public qr_test::DataDirTest {};

TEST_F(SharedWindow, ReopenedImportWindowShowsCentredAtItsSize) {
    for (Screen screen : {Screen{900, 560}, Screen{1240, 860}}) {
        SCOPED_TRACE(screen.width);
        auto app = viewtest::fixture_app();
        app::Gui gui;
        ViewHarness h(screen);
        // First opened with a long list of results under the box, which scroll in the room kept
        // for them; opened again without them.
        for (int i = 0; i < 8; ++i)
            app->import_box.import_notices.push_back(app::make_notice(zq_theme::ERROR, "第 " + std::to_string(i + 1) + " 行　→ 不是支援的地址"));
        app->import_box.import_open = true;
        h.bare_frame([&] { app::frame_ui(*app, gui); });
        for (int i = 0; i < 4; ++i) h.frame();
        const Seen tall = import_window();
        ASSERT_TRUE(tall.visible);

        app->import_box.import_open = false;
        app->import_box.import_notices.clear();
        h.frame();
        h.frame();
        app->import_box.import_open = true;
        std::vector<Seen> frames;
        for (int i = 0; i < 6; ++i) {
            h.frame();
            frames.push_back(import_window());
        }
        const Seen settled = frames.back();
        ASSERT_TRUE(settled.visible);
        EXPECT_EQ(settled.size.y, tall.size.y) << "the results' room is kept, so the buttons stay put";
        int unseen = 0;
        for (const Seen& f : frames) {
            if (!f.visible) {
                ++unseen;
                continue;
            }
            EXPECT_EQ(f.size.x, settled.size.x);
            EXPECT_EQ(f.size.y, settled.size.y) << "shown at the height of what it holds";
            EXPECT_LE(std::abs(f.pos.x + f.size.x / 2 - screen.width / 2), 1.0f);
            EXPECT_LE(std::abs(f.pos.y + f.size.y / 2 - screen.height / 2), 1.0f) << "centred";
        }
        EXPECT_LE(unseen, 2) << "measured in a frame or two";
    }
}

}  // namespace
