// Views drawn through the view harness on a private data folder, starting from fixture_app():
// after each frame's drawing the queued actions are applied, as the UI pass does, and kept for
// the test to read. The desktop list tests and the phone tests both build on it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/frame_logic.h"
#include "app/state/ui_action.h"
#include "app/state/user_actions.h"
#include "support/item_queries.h"
#include "support/view_harness.h"
#include "unit/app/state/helpers.h"

namespace viewtest {

// The data folder is the query-run tests' (set once a process, and the alarm-card tests of the
// desktop views insist on its name).
class ViewTest : public qr_test::DataDirTest {
protected:
    explicit ViewTest(Screen screen = {}) : h(screen) {}

    ViewHarness h;
    std::unique_ptr<app::App> app = fixture_app();
    std::vector<app::UiAction> queued;  // every action of every frame, in queue order

    // Applies what a frame queued, as the UI pass does after drawing, and takes the outcome of
    // the saves they made, as the frames after it do.
    void apply(app::Actions& actions) {
        for (app::UiAction& a : actions) {
            queued.push_back(a);
            app::apply_action(*app, std::move(a), app::ActionHost{});
        }
        app::take_record_saves(*app, true);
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

}  // namespace viewtest
