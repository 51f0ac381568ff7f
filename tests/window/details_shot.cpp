// A screenshot of the change details window as a click on the change log opens it: the real
// window, state and UI pass, with the event's details opened before the first frame and the
// recent-transactions fetch going to whatever network the environment points it at (the
// offline test network). The window shows the chart's 90-day range behind it.
//
// Usage: rightpanel_details_shot DATA_DIR EVENT_INDEX OUT_PNG
// Exit status 0 when the PNG was written.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "app/shell/host.h"
#include "app/state/user_actions.h"

#include "shot_host.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATA_DIR EVENT_INDEX OUT_PNG\n", argv[0]);
        return 2;
    }
    app::LaunchOptions options;
    options.data_dir = argv[1];
    options.shot = argv[3];
    options.no_query = true;
    const std::size_t index = std::stoul(argv[2]);

    app::WindowSettings window;
    window.title = "變動明細";
    window.width = static_cast<int>(app::DESKTOP_WINDOW.width);
    window.height = static_cast<int>(app::DESKTOP_WINDOW.height);
    window.min_width = static_cast<int>(app::DESKTOP_MIN_WINDOW.width);
    window.min_height = static_cast<int>(app::DESKTOP_MIN_WINDOW.height);

    std::shared_ptr<std::atomic<bool>> done, failed;
    auto error = app::run_window(window, [&](app::Gui& gui) -> std::unique_ptr<app::Application> {
        auto state = app::new_app(gui, options);
        done = state->window.shot_done;
        failed = state->window.shot_failed;
        state->view.chart_range = 90;
        app::apply_action(*state, app::act::OpenChangeDetails{index}, app::real_action_host());
        return std::make_unique<shottest::Host>(std::move(state));
    });
    if (error) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    return done && done->load() && !failed->load() ? 0 : 1;
}
