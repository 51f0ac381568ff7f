// The desktop central panel drawn through the view harness on a private data folder: after
// each frame's drawing the queued actions are applied, as the UI pass does, and kept for the
// test to read.
#pragma once

#include <string_view>

#include "app/views/central_panel.h"
#include "support/view_fixture.h"

namespace listtest {

using viewtest::BTC;
using viewtest::EVM;
using viewtest::TRON;

class ListTest : public viewtest::ViewTest {
protected:
    // Draws the central panel in a frame of its own and in every frame the input steps draw.
    void show() { ViewTest::show(app::central_panel); }

    // The tools of a card after its note, of a group after its address count.
    int nth_after(std::string_view text, std::string_view after) const { return viewtest::nth_after(h, text, after); }

    // Appends to the text of the inline editor that just opened, once its focus has arrived.
    void type_at_end(std::string_view text) {
        h.frame();
        h.press(ImGuiKey_End);
        h.type(text);
    }
};

}  // namespace listtest
