// A screenshot of the whole window with a full data folder at any allowed size: the real window,
// state and passes, after the start-up query (to whatever network the environment points it at:
// the offline test network), in the desktop or the phone layout.
//   desktop: the right panel at PANEL_WIDTH points (its minimum 240, default 330, maximum 560)
//   phone:   the tab TAB (0 addresses, 1 history, 2 settings); PANEL_WIDTH is not used
// With COLLAPSED, the first COLLAPSED groups are collapsed and the alarm cards acknowledged in
// memory (nothing is saved), so that the later groups stand at the top.
//
// Usage: busy_shot DATA_DIR desktop|phone WIDTHxHEIGHT PANEL_WIDTH TAB OUT_PNG [COLLAPSED]
// Exit status 0 when the PNG was written.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "app/state/launch_options.h"

#include "shot_host.h"

int main(int argc, char** argv) {
    const bool args_ok = argc == 7 || argc == 8;
    const std::string layout = args_ok ? argv[2] : "";
    const std::string size = args_ok ? argv[3] : "";
    const auto x = size.find('x');
    if ((layout != "desktop" && layout != "phone") || x == std::string::npos) {
        std::fprintf(stderr, "usage: %s DATA_DIR desktop|phone WIDTHxHEIGHT PANEL_WIDTH TAB OUT_PNG [COLLAPSED]\n", argv[0]);
        return 2;
    }
    const bool phone = layout == "phone";
    app::set_active_layout(phone ? app::Layout::Phone : app::Layout::Desktop);
    app::LaunchOptions options;
    options.data_dir = argv[1];
    options.shot = argv[6];
    options.tab = std::stoi(argv[5]);
    const float panel_width = std::stof(argv[4]);
    const int collapsed = argc == 8 ? std::stoi(argv[7]) : -1;

    app::WindowSettings window;
    window.title = "busy";
    window.width = std::stoi(size.substr(0, x));
    window.height = std::stoi(size.substr(x + 1));
    const app::WindowSize min = phone ? app::PHONE_MIN_WINDOW : app::DESKTOP_MIN_WINDOW;
    window.min_width = static_cast<int>(min.width);
    window.min_height = static_cast<int>(min.height);

    std::shared_ptr<std::atomic<bool>> done, failed;
    auto error = app::run_window(window, [&](app::Gui& gui) -> std::unique_ptr<app::Application> {
        auto state = app::new_app(gui, options);
        done = state->window.shot_done;
        failed = state->window.shot_failed;
        state->view.right_panel_width = panel_width;
        if (collapsed >= 0) {
            state->records.settings.cold_alert = false;
            state->records.settings.dust_alert = false;
            for (int g = 0; g < collapsed && g < static_cast<int>(state->records.groups.size()); ++g)
                state->view.collapsed_groups.insert(state->records.groups[g].name);
        }
        return std::make_unique<shottest::Host>(std::move(state));
    });
    if (error) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    return done && done->load() && !failed->load() ? 0 : 1;
}
