// Screenshot mode waits for what is still coming back before it counts its frames.
#include <gtest/gtest.h>

#include "app/shell/frame.h"
#include "app/shell/shell.h"

TEST(ScreenshotStep, WaitsForAChangeDetailsFetch) {
    app::Gui gui;  // no window: the step only asks it for frames and the capture
    app::App a;
    a.window.shot_path = "unused.png";
    auto [sender, receiver] = base::make_channel<app::RecentTxReply>();
    a.view.change_details = app::ChangeDetails{{}, app::TxLoading{}, std::move(receiver)};
    for (std::uint32_t i = 0; i < 3 * app::SHOT_FRAMES; ++i) app::screenshot_step(a, gui);
    EXPECT_FALSE(a.window.shot_requested) << "no capture while the fetch is out";

    a.view.change_details->receiver.reset();  // the reply was taken
    for (std::uint32_t i = 1; i < app::SHOT_FRAMES; ++i) app::screenshot_step(a, gui);
    EXPECT_FALSE(a.window.shot_requested);
    app::screenshot_step(a, gui);
    EXPECT_TRUE(a.window.shot_requested) << "the 20th frame after it";

    // A details window without a fetch (chain unknown, or already answered) does not hold it up.
    app::App b;
    b.window.shot_path = "unused.png";
    b.view.change_details = app::ChangeDetails{};
    for (std::uint32_t i = 0; i < app::SHOT_FRAMES; ++i) app::screenshot_step(b, gui);
    EXPECT_TRUE(b.window.shot_requested);
}
