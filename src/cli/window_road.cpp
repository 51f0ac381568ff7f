#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/shell/new_app.h"
#include "app/shell/shell.h"
#include "app/state/records_writer/records_writer.h"
#include "cli/icon.h"
#include "cli/launch.h"
#include "cli/run.h"
#include "app/notify/notify.h"
#include "store/data_dir.h"

namespace cli {

namespace {

// Window sizes are taken as given, within what a screen can hold; a size that is not a finite
// number keeps the layout's default.
int window_extent(float value, float fallback, float minimum) {
    if (!std::isfinite(value)) value = fallback;
    value = std::clamp(value, minimum, 16384.0f);
    return static_cast<int>(std::lround(value));
}

}  // namespace

int open_window(const Args& args) {
    WindowLayout window = window_layout(args);
    app::set_active_layout(window.layout);
    app::LaunchOptions options = launch_options(args);
    // Known before the window opens: on a first start its fonts build the glyphs of the folder's
    // labels and group names while it opens.
    if (options.data_dir) store::set_data_dir(*options.data_dir);
    app::read_records_ahead(options);

    app::WindowSettings ws;
    ws.title = window_title();
    const app::WindowSize& fallback = window.layout == app::Layout::Phone ? app::PHONE_WINDOW : app::DESKTOP_WINDOW;
    ws.width = window_extent(window.width, fallback.width, window.min_width);
    ws.height = window_extent(window.height, fallback.height, window.min_height);
    ws.min_width = static_cast<int>(window.min_width);
    ws.min_height = static_cast<int>(window.min_height);
    ws.icon_rgba = draw_icon();
    ws.icon_size = ICON_SIZE;
    notify::set_tray_look(PRODUCT_TITLE, ws.icon_rgba, ICON_SIZE);

    auto shot_failed = std::make_shared<std::atomic<bool>>(false);
    auto error = app::run_window(ws, [&](app::Gui& gui) {
        auto application = app::make_application(gui, options, shot_failed);
        return application;
    });
    // A finished run's records may still be being written: the process ends after them.
    app::wait_for_record_saves();
    if (error) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    if (options.shot && shot_failed->load()) return 1;
    return 0;
}

}  // namespace cli
