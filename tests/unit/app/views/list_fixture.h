// The desktop central panel drawn through the view harness on a private data folder: after
// each frame's drawing the queued actions are applied, as the UI pass does, and kept for the
// test to read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/state/ui_action.h"
#include "app/state/user_actions.h"
#include "app/views/central_panel.h"
#include "support/item_queries.h"
#include "support/view_harness.h"
#include "unit/app/state/helpers.h"

namespace listtest {

// The addresses of viewtest::fixture_app(), in its order.
inline const std::string BTC = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
inline const std::string EVM = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
inline const std::string TRON = "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7";

// The data folder is the query-run tests' (set once a process, and the alarm-card tests of
// this program insist on its name).
class ListTest : public qr_test::DataDirTest {
protected:
    viewtest::ViewHarness h;
    std::unique_ptr<app::App> app = viewtest::fixture_app();
    std::vector<app::UiAction> queued;  // every action of every frame, in queue order

    // Draws the central panel in a frame of its own and in every frame the input steps draw.
    void show() {
        h.frame([this] {
            app::Actions actions;
            app::central_panel(*app, actions);
            for (app::UiAction& a : actions) {
                queued.push_back(a);
                app::apply_action(*app, std::move(a), app::ActionHost{});
            }
        });
    }

    // The tools of a card after its note, of a group after its address count.
    int nth_after(std::string_view text, std::string_view after) const { return viewtest::nth_after(h, text, after); }
    std::vector<std::string> buttons_after(std::string_view after) const { return viewtest::buttons_after(h, after); }
    bool click_after(std::string_view text, std::string_view after) { return viewtest::click_after(h, text, after); }

    // Appends to the text of the inline editor that just opened, once its focus has arrived.
    void type_at_end(std::string_view text) {
        h.frame();
        h.press(ImGuiKey_End);
        h.type(text);
    }
};

}  // namespace listtest
