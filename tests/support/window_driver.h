// Driving a real window (GLFW under a private Xvfb, see tests/window_shot.cmake) from a test.
//
// The pattern every window test follows: a test decides from what the window did, never from
// how long it took. The window's loop tells when it goes to sleep with nothing due (no input
// to answer, no repaint asked for); a test that wants the window "settled" waits for that
// moment, and for the state it expects, instead of sleeping a while and hoping the machine was
// fast enough. On a busy machine start-up alone (the glyph atlas, the toolkit's first frames)
// can take longer than any sleep a test would pick, and late X events (exposure, focus) bring
// legitimate frames at any time, so:
//   - wait with `settle(after, until)`: returns once the loop is idle, has drawn more than
//     `after` frames, and `until()` holds; it returns the frame count at that moment;
//   - compare frame counts between two idle moments, never over a stretch of time: an idle
//     loop draws nothing until something wakes it, and a loop that keeps drawing with nothing to
//     do never becomes idle, which fails the test;
//   - the waits' deadline only guards against a hang (a window that never settles fails the
//     test instead of stalling CTest); it is never the thing a test checks.
// The script runs on a thread of its own while the window runs on the test's thread; when the
// script returns, the window is closed. State the script reads from the window's frames must be
// atomic (or otherwise synchronised).
#pragma once

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/shell/shell.h"

namespace wintest {

// Long enough for any machine that works at all; reaching it is a failure, not a measurement.
inline constexpr std::chrono::seconds HANG_GUARD{60};

class WindowDriver {
public:
    WindowDriver() {
        app::set_frame_observer([this](std::uint64_t n) {
            std::lock_guard lock(mutex_);
            frames_ = n;
            changed_.notify_all();
        });
        app::set_idle_observer([this](std::uint64_t n) {
            std::lock_guard lock(mutex_);
            idle_at_ = n;
            ++idle_count_;
            changed_.notify_all();
        });
    }
    ~WindowDriver() {
        app::set_frame_observer(nullptr);
        app::set_idle_observer(nullptr);
    }
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    std::uint64_t frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }

    // Waits until the loop is idle after more than `after` frames and `until()` holds (checked at
    // each idle moment, so it reads state the frames before it left behind). None on a hang or
    // when the window closed first.
    std::optional<std::uint64_t> settle(std::uint64_t after = 0, const std::function<bool()>& until = {}) {
        std::unique_lock lock(mutex_);
        std::uint64_t seen = 0;  // idle moments already checked
        const auto deadline = std::chrono::steady_clock::now() + HANG_GUARD;
        for (;;) {
            if (idle_count_ != seen) {
                seen = idle_count_;
                if (idle_at_ && *idle_at_ > after && (!until || until())) return idle_at_;
            }
            if (closed_) return std::nullopt;
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
        }
    }

    // Wakes the window as a worker does.
    void wake() const {
        if (handle_) handle_->request_repaint();
    }

    // Asks the window to close as the window manager's close button does. It uses a connection
    // of its own, as a window manager would: a round trip on the window's connection from this
    // thread could read the window's events off the socket while the UI thread waits on it.
    void send_close() const {
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy) return;
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = x_window_;
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, x_window_, False, NoEventMask, &ev);
        XCloseDisplay(dpy);
    }

    ::Window x_window() const { return x_window_; }

    // Opens the window with the application `create` makes, runs `script` beside it and closes
    // the window when the script is done (unless the script closed it already). Returns
    // run_window's result.
    std::optional<std::string> run(const app::WindowSettings& settings, const app::AppCreator& create,
                                   const std::function<void(WindowDriver&)>& script) {
        auto stop = std::make_shared<std::atomic<bool>>(false);
        std::thread runner;
        auto result = app::run_window(settings, [&](app::Gui& gui) {
            handle_ = gui.repaint_handle();
            x_window_ = glfwGetX11Window(gui.window());
            auto inner = create(gui);
            runner = std::thread([this, stop, &script] {
                script(*this);
                stop->store(true);
                wake();
            });
            return std::unique_ptr<app::Application>(new Closer(std::move(inner), stop));
        });
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            changed_.notify_all();
        }
        if (runner.joinable()) runner.join();
        return result;
    }

private:
    // Closes the window once the script has finished.
    struct Closer : app::Application {
        std::unique_ptr<app::Application> inner;
        std::shared_ptr<std::atomic<bool>> stop;
        Closer(std::unique_ptr<app::Application> a, std::shared_ptr<std::atomic<bool>> s)
            : inner(std::move(a)), stop(std::move(s)) {}
        void logic(app::Gui& gui) override { inner->logic(gui); }
        void ui(app::Gui& gui) override {
            inner->ui(gui);
            if (stop->load()) gui.close();
        }
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t frames_ = 0;
    std::optional<std::uint64_t> idle_at_;
    std::uint64_t idle_count_ = 0;
    bool closed_ = false;
    app::GuiHandle handle_;
    ::Window x_window_ = 0;
};

}  // namespace wintest
