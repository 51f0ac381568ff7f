// Phone views drawn through the view harness at the phone's size on a private data folder, in
// the phone layout: after each frame's drawing the queued actions are applied, as the UI pass
// does, and kept for the test to read.
#pragma once

#include "app/state/launch_options.h"
#include "support/view_fixture.h"

namespace phonetest {

using viewtest::BTC;
using viewtest::EVM;
using viewtest::TRON;

class PhoneTest : public viewtest::ViewTest {
protected:
    // As wide as a phone, and tall enough for the whole list without scrolling.
    PhoneTest() : ViewTest(viewtest::Screen{360, 2400, true}) {}

    void SetUp() override {
        DataDirTest::SetUp();
        app::set_active_layout(app::Layout::Phone);
    }
    void TearDown() override {
        app::set_active_layout(app::Layout::Desktop);
        DataDirTest::TearDown();
    }
};

}  // namespace phonetest
