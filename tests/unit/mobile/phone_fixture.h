// Phone views drawn through the view harness at the phone's size on a private data folder, in
// the phone layout: after each frame's drawing the queued actions are applied, as the UI pass
// does, and kept for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/state/launch_options.h"
#include "app/state/ui_action.h"
#include "app/state/user_actions.h"
#include "support/item_queries.h"
#include "support/view_harness.h"
#include "unit/app/state/helpers.h"

namespace phonetest {

inline const std::string BTC = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
inline const std::string EVM = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
inline const std::string TRON = "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7";

class PhoneTest : public qr_test::DataDirTest {
protected:
    // As wide as a phone, and tall enough for the whole list without scrolling.
    viewtest::ViewHarness h{viewtest::Screen{360, 2400, true}};
    std::unique_ptr<app::App> app = viewtest::fixture_app();
    std::vector<app::UiAction> queued;  // every action of every frame, in queue order

    void SetUp() override {
        DataDirTest::SetUp();
        app::set_phone_layout(true);
    }
    void TearDown() override {
        app::set_phone_layout(false);
        DataDirTest::TearDown();
    }

    // Applies what a frame queued, as the UI pass does after drawing.
    void apply(app::Actions& actions) {
        for (app::UiAction& a : actions) {
            queued.push_back(a);
            app::apply_action(*app, std::move(a), app::ActionHost{});
        }
    }

    // Draws `view` in a window covering the screen, in this frame and every frame the input
    // steps draw.
    void show(std::function<void(app::App&, app::Actions&)> view) {
        h.frame([this, view] {
            app::Actions actions;
            view(*app, actions);
            apply(actions);
        });
    }

    std::vector<std::string> buttons_after(std::string_view after) const { return viewtest::buttons_after(h, after); }
    bool click_after(std::string_view text, std::string_view after) { return viewtest::click_after(h, text, after); }
};

}  // namespace phonetest
