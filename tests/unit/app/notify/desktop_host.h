// The logic pass's host as the program builds it for the desktop (tray, notifications, sounds
// of the notify module), with the window played by the test.
#pragma once

#include <chrono>
#include <string>

#include "app/state/frame_logic.h"
#include "app/notify/notify.h"

namespace notify_test {

struct FakeWindow {
    bool close = false, foreground = false;
    bool hidden = false, cancelled = false, closed = false, flashed = false;
};

inline app::LogicHost desktop_host(FakeWindow& w) {
    app::LogicHost host;
    notify::fill_logic_host(host);
    host.now = [] { return app::Clock::now(); };
    host.local_time = [] { return std::string("2026-01-02 03:04"); };
    host.repaint_after = [](std::chrono::seconds) {};
    host.start_run = [](bool) { return false; };
    host.close_requested = [&w] { return w.close; };
    host.cancel_close = [&w] { w.cancelled = true; };
    host.hide_window = [&w] { w.hidden = true; };
    host.show_window = [] {};
    host.window_visible = [] { return true; };
    host.window_foreground = [&w] { return w.foreground; };
    host.flash_window = [&w] { w.flashed = true; };
    host.close_window = [&w] { w.closed = true; };
    return host;
}

}  // namespace notify_test
