// Escape and the phone's Back through the whole UI pass: a popup closes first and alone; on the
// phone the field being typed in is left next; only then does Back close a screen.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>

#include "app/shell/frame.h"
#include "app/state/launch_options.h"
#include "app/views/bottom_bar.h"
#include "support/view_harness.h"
#include "unit/app/state/helpers.h"

namespace {

using viewtest::Screen;
using viewtest::ViewHarness;

int open_popups() { return ImGui::GetCurrentContext()->OpenPopupStack.Size; }

class EscapeKey : public qr_test::DataDirTest {
protected:
    void start(Screen screen, bool phone) {
        app::set_active_layout(phone ? app::Layout::Phone : app::Layout::Desktop);
        h = std::make_unique<ViewHarness>(screen);
        h->bare_frame([this] { app::frame_ui(*app, gui); });
        h->frame();
    }
    void TearDown() override {
        h.reset();
        app::set_active_layout(app::Layout::Desktop);
        DataDirTest::TearDown();
    }
    std::unique_ptr<app::App> app = viewtest::fixture_app();
    app::Gui gui;
    std::unique_ptr<ViewHarness> h;
};

// Each popup of the desktop closes on Escape, and Escape closes nothing else.
TEST_F(EscapeKey, ClosesEachDesktopPopup) {
    // "顏色" is the button just left of the publisher's label.
    auto colour_menu = [this] {
        const viewtest::DrawnItem* publisher = h->find(app::PUBLISHER_LABEL);
        if (!publisher) return false;
        h->click_at(ImVec2(publisher->x0 - ImGui::GetStyle().ItemSpacing.x - 6, (publisher->y0 + publisher->y1) / 2));
        return true;
    };
    struct Case {
        const char* name;
        std::function<bool()> open;
        bool import_window;  // the popup is in the import window
    };
    const Case cases[] = {
        {"顏色", colour_menu, false},
        {"移到…", [this] { return h->click("移到…"); }, false},
        {"加入到群組", [this] { return h->click("##import_group"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->import_box.import_open = c.import_window;
        start(Screen{1240, 860}, false);
        ASSERT_TRUE(c.open());
        h->frame();
        ASSERT_EQ(open_popups(), 1) << "the popup opens";
        h->press(ImGuiKey_Escape);
        h->frame();
        EXPECT_EQ(open_popups(), 0);
        EXPECT_EQ(app->import_box.import_open, c.import_window) << "the window under the popup stays";
    }
}

// The desktop's import window closes on Escape when nothing typed would be lost: the box empty
// or left. Typing in the box with text in it, the first Escape leaves the box; typing in a field
// of another window, it leaves that field.
TEST_F(EscapeKey, ClosesTheDesktopImportWindowWhenNothingIsTyped) {
    struct Case {
        const char* name;
        std::string box;
        std::function<bool()> before;  // after the window opened
        int escapes;                   // that close it
    };
    const Case cases[] = {
        {"the empty box, as opened", "", [] { return true; }, 1},
        {"text in the box, as opened", "冷錢包", [] { return true; }, 2},
        {"text in the box, left", "冷錢包",
         [this] { return h->click("每行一個地址，前面可以加備註（空白、逗號或 Tab 隔開）。例如："); }, 1},
        {"a field of the main window typed in", "", [this] { return h->ctrl_click("##minutes"); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->import_box.import_open = true;
        app->import_box.import_text = c.box;
        app->import_box.import_notices = {app::make_notice(zq_theme::SUCCESS, "已加入 1 個地址")};
        start(Screen{1240, 860}, false);
        ASSERT_TRUE(c.before());
        h->frame();
        for (int i = 1; i < c.escapes; ++i) {
            h->press(ImGuiKey_Escape);
            h->frame();
            EXPECT_TRUE(app->import_box.import_open) << "Escape " << i << " leaves the field";
            EXPECT_EQ(ImGui::GetCurrentContext()->ActiveId, 0u);
        }
        h->press(ImGuiKey_Escape);
        h->frame();
        EXPECT_FALSE(app->import_box.import_open);
        EXPECT_TRUE(app->import_box.import_notices.empty());
        EXPECT_EQ(app->import_box.import_text, c.box) << "the box keeps its text";
        EXPECT_EQ(app->records.settings.minutes, 30u);
    }
}

// On the phone's import screen: Escape with the group list open closes only the list; Escape
// while typing leaves the box with the typed text kept; Escape with nothing open goes back.
TEST_F(EscapeKey, PhoneImportScreenClosesOneThingAtATime) {
    app->import_box.import_open = true;
    start(Screen{360, 740, true}, true);
    ASSERT_TRUE(h->click("##import_group"));
    h->frame();
    ASSERT_EQ(open_popups(), 1);
    h->press(ImGuiKey_Escape);
    EXPECT_EQ(open_popups(), 0);
    EXPECT_TRUE(app->import_box.import_open);

    ASSERT_TRUE(h->click("✏ 手動輸入"));
    h->type("冷錢包");
    ASSERT_NE(ImGui::GetCurrentContext()->ActiveId, 0u) << "typing in the box";
    h->press(ImGuiKey_Escape);
    h->frame();
    EXPECT_EQ(ImGui::GetCurrentContext()->ActiveId, 0u) << "the box let go of the keyboard";
    EXPECT_TRUE(app->import_box.import_open);
    EXPECT_EQ(app->import_box.import_text, "冷錢包") << "what was typed stays";
    EXPECT_TRUE(h->shows("冷錢包")) << "the box shows its text again";

    h->press(ImGuiKey_Escape);
    EXPECT_FALSE(app->import_box.import_open);
    EXPECT_EQ(app->import_box.import_text, "冷錢包");
}

}  // namespace
