// The import's buttons through the whole UI pass, in either layout: the desktop window and the
// phone screen only set their click flags, and the pass carries them out once the frame is
// drawn; what they changed shows in the frame drawn after the click.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/frame.h"
#include "app/state/launch_options.h"
#include "support/view_harness.h"
#include "unit/app/state/helpers.h"

namespace {

using viewtest::Screen;
using viewtest::ViewHarness;

class ImportInFrame : public qr_test::DataDirTest {
protected:
    void TearDown() override {
        app::set_active_layout(app::Layout::Desktop);
        DataDirTest::TearDown();
    }
};

TEST_F(ImportInFrame, AddShowsItsResultAndCloseCloses) {
    struct Case {
        const char* name;
        Screen screen;
        const char* close;
    };
    const Case cases[] = {
        {"desktop", Screen{1240, 860}, "關閉"},
        {"phone", Screen{360, 740, true}, "返回"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<app::App> app = viewtest::fixture_app();
        app::Gui gui;
        app::set_active_layout(c.screen.phone ? app::Layout::Phone : app::Layout::Desktop);
        app->import_box.import_open = true;
        app->import_box.import_text = "新的冷錢包 " + qr_test::XRP;
        ViewHarness h(c.screen);
        h.bare_frame([&] { app::frame_ui(*app, gui); });
        h.frame();

        ASSERT_TRUE(h.click("加入清單"));
        ASSERT_EQ(app->records.addresses.size(), 4u);
        EXPECT_EQ(app->records.addresses.back().addr, qr_test::XRP);
        EXPECT_TRUE(app->import_box.import_text.empty());
        EXPECT_TRUE(h.shows("已加入 1 個地址")) << "the notice is drawn in the frame after the click";

        ASSERT_TRUE(h.click(c.close));
        EXPECT_FALSE(app->import_box.import_open);
        EXPECT_TRUE(app->import_box.import_notices.empty());
        EXPECT_FALSE(h.shows("加入清單"));
    }
}

}  // namespace
