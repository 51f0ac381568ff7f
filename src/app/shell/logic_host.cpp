/*
 * Builds the logic pass's host from the window's Gui and the App, then runs one frame's logic with
 * it. Each member is a lambda holding `app` or `gui` by reference, so the host is usable only
 * while both live; frame_logic makes a fresh one each call.
 */
#include <chrono>

#include "app/shell/frame.h"
#include "app/shell/shell.h"
#include "app/state/app_query.h"
#include "app/state/app_state.h"
#include "app/state/frame_logic.h"
#include "chains/texts.h"
#include "app/notify/notify.h"

namespace app {

namespace {

// The logic pass's host in the window: the window's clocks, frames and close request, the
// tray, the desktop notifications and the sounds.
LogicHost window_logic_host(App& app, Gui& gui) {
    LogicHost h;
    h.now = [] { return Clock::now(); };
    h.local_time = [] {
        // Whole seconds since the epoch by the system clock rather than the steady Clock behind
        // `now`, since the text shows wall time.
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
        return chains::local_time_text(secs);
    };
    h.repaint_after = [&gui](std::chrono::seconds delay) { gui.request_repaint_after(delay); };
    // The query environment is built from the window's repaint handle at each start, not once.
    h.start_run = [&app](bool force) { return start_query_run(app, query_run_env(app.window.gui), force); };
    h.close_requested = [&gui] { return gui.close_requested(); };
    h.cancel_close = [&gui] { gui.cancel_close(); };
    h.hide_window = [&gui] { gui.hide_window(); };
    h.show_window = [&gui] { gui.show_window(); };
    h.window_visible = [&gui] { return gui.window_visible(); };
    h.window_foreground = [&gui] { return gui.focused(); };
    h.flash_window = [&gui] { gui.request_attention(); };
    h.close_window = [&gui] { gui.close(); };
    notify::fill_logic_host(h);
    return h;
}

}  // namespace

void frame_logic(App& app, Gui& gui) {
    run_frame_logic(app, window_logic_host(app, gui));
}

}  // namespace app
