// The window shell's frame pacing and close handling. Needs a display: CTest runs these under
// tests/with_xvfb.py (tests/window_shot.cmake); without one they are skipped.
#include <gtest/gtest.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "app/shell/shell.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Scripted : app::Application {
    std::function<void(app::Gui&, int)> on_frame;
    int frame = 0;
    void logic(app::Gui&) override {}
    void ui(app::Gui& gui) override { on_frame(gui, ++frame); }
};

// Asks the window to close as the window manager's close button does. It uses a connection of
// its own, as a window manager would: a round trip on the window's connection from this thread
// could read the window's events off the socket while the UI thread waits on it, and hang it.
void send_close(GLFWwindow* w) {
    const Window target = glfwGetX11Window(w);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, target, False, NoEventMask, &ev);
    XCloseDisplay(dpy);
}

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

// Idle windows draw nothing; a worker's wake-up and a delayed repaint each bring a frame; the
// first close request is cancelled and the second one closes.
TEST_F(Shell, EventDrivenFramesAndCloseCancel) {
    std::atomic<int> frames{0};
    std::atomic<bool> done{false};
    app::GuiHandle handle;
    GLFWwindow* window = nullptr;
    std::atomic<int> closes_seen{0};
    std::atomic<int> idle_frames{-1}, after_wake{-1};

    auto result = app::run_window(small_window(), [&](app::Gui& gui) {
        auto a = std::make_unique<Scripted>();
        handle = gui.repaint_handle();
        window = gui.window();
        a->on_frame = [&](app::Gui& g, int n) {
            frames = n;
            if (g.close_requested()) {
                if (++closes_seen == 1) g.cancel_close();
            }
        };
        std::thread([&] {
            // Let start-up frames settle: on a loaded machine they can straggle for a while.
            int before = -1;
            for (int i = 0; i < 20 && frames != before; ++i) {
                before = frames;
                std::this_thread::sleep_for(300ms);
            }
            before = frames;
            std::this_thread::sleep_for(400ms);
            idle_frames = frames - before;
            before = frames;
            handle->request_repaint();
            for (int i = 0; i < 50 && frames == before; ++i) std::this_thread::sleep_for(20ms);
            after_wake = frames - before;
            send_close(window);
            // Two requests that arrive within one frame are one request: wait until the first
            // was seen (and cancelled) before asking again.
            for (int i = 0; i < 250 && closes_seen == 0; ++i) std::this_thread::sleep_for(20ms);
            send_close(window);
            std::this_thread::sleep_for(10s);
            if (!done) std::_Exit(3);  // the window did not close: fail loudly
        }).detach();
        return a;
    });
    done = true;
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(idle_frames, 0);
    EXPECT_GE(after_wake, 1);
    EXPECT_EQ(closes_seen, 2);
}

TEST_F(Shell, DelayedRepaintComesOnTime) {
    Clock::time_point asked{}, drawn{};
    auto result = app::run_window(small_window(), [&](app::Gui&) {
        auto a = std::make_unique<Scripted>();
        a->on_frame = [&](app::Gui& g, int n) {
            if (n == 1) {
                asked = Clock::now();
                g.request_repaint_after(250ms);
            } else if (Clock::now() - asked >= 240ms && drawn == Clock::time_point{}) {
                drawn = Clock::now();
                g.close();
            }
        };
        return a;
    });
    EXPECT_EQ(result, std::nullopt);
    ASSERT_NE(drawn, Clock::time_point{});
    // Generous: the point is that the frame comes without input, not how punctual it is.
    EXPECT_LT(drawn - asked, 2s);
}

// The window's side of the tray: hidden, shown again, and asking for attention.
TEST(ShellTray, HiddenWindowKeepsItsFramesAndComesBack) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    std::vector<bool> visible;
    auto result = app::run_window(small_window(), [&](app::Gui&) {
        auto a = std::make_unique<Scripted>();
        a->on_frame = [&](app::Gui& g, int n) {
            visible.push_back(g.window_visible());
            g.request_repaint();
            if (n == 1) g.hide_window();
            if (n == 2) {
                g.request_attention();  // nothing to flash while hidden; must not fail
                g.show_window();
            }
            if (n == 3) g.request_attention();
            if (n == 4) g.close();
        };
        return a;
    });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(visible, (std::vector<bool>{true, false, true, true})) << "a hidden window still runs its frames";
}
