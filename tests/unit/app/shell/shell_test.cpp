// The window shell's frame pacing and close handling. Needs a display: CTest runs these under
// tests/with_xvfb.py (tests/window_shot.cmake); without one they are skipped. They wait for the
// window's own idle moments, never for time to pass (tests/support/window_driver.h).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "app/shell/shell.h"
#include "support/window_driver.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Scripted : app::Application {
    std::function<void(app::Gui&, int)> on_frame;
    int frame = 0;
    void logic(app::Gui&) override {}
    void ui(app::Gui& gui) override { on_frame(gui, ++frame); }
};

app::WindowSettings small_window() {
    app::WindowSettings s;
    s.title = "shell test";
    s.width = 320;
    s.height = 240;
    s.min_width = 100;
    s.min_height = 100;
    return s;
}

}  // namespace

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    }
};

// After start-up the window goes to sleep with nothing due, so an idle window draws nothing; a
// worker's wake-up brings a frame and the window sleeps again; the first close request is
// cancelled and the second one closes.
TEST_F(Shell, EventDrivenFramesAndCloseCancel) {
    std::atomic<int> closes_seen{0};
    std::optional<std::uint64_t> started, woken, cancelled;
    bool closed_by_request = false;
    wintest::WindowDriver driver;
    auto result = driver.run(
        small_window(),
        [&](app::Gui&) {
            auto a = std::make_unique<Scripted>();
            a->on_frame = [&](app::Gui& g, int) {
                if (g.close_requested() && ++closes_seen == 1) g.cancel_close();
            };
            return a;
        },
        [&](wintest::WindowDriver& d) {
            started = d.settle();
            if (!started) return;
            d.wake();
            woken = d.settle(*started);
            if (!woken) return;
            d.send_close();
            cancelled = d.settle(*woken, [&] { return closes_seen >= 1; });
            if (!cancelled) return;
            d.send_close();
            closed_by_request = !d.settle(*cancelled);  // the window closes instead of idling
        });
    EXPECT_EQ(result, std::nullopt);
    ASSERT_TRUE(started) << "the window never went idle after start-up";
    EXPECT_GE(*started, 1u);
    ASSERT_TRUE(woken) << "a wake-up did not bring a frame, or the window did not go idle after it";
    EXPECT_GT(*woken, *started);
    ASSERT_TRUE(cancelled) << "the close request was not seen";
    EXPECT_TRUE(closed_by_request);
    EXPECT_EQ(closes_seen, 2);
}

// A repaint asked for later comes without any input, and the window does not go to sleep while
// it is due.
TEST_F(Shell, DelayedRepaintComesWithoutInput) {
    Clock::time_point asked{};
    std::atomic<bool> slept_while_due{false}, repainted{false};
    wintest::WindowDriver driver;
    auto result = driver.run(
        small_window(),
        [&](app::Gui&) {
            auto a = std::make_unique<Scripted>();
            a->on_frame = [&](app::Gui& g, int n) {
                if (n == 1) {
                    asked = Clock::now();
                    g.request_repaint_after(250ms);
                } else if (Clock::now() - asked >= 250ms) {
                    repainted = true;
                }
            };
            return a;
        },
        [&](wintest::WindowDriver& d) {
            // The first idle moment comes only once the repaint was drawn.
            if (d.settle() && !repainted) slept_while_due = true;
        });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_FALSE(slept_while_due);
    EXPECT_TRUE(repainted);
}
