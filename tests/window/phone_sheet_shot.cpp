// A screenshot of the phone layout with a sheet in use: the real window, state and UI pass at
// the phone's size, with the state a few taps would leave set before the first frame.
//   confirm: the first group's delete and the first card's removal waiting for confirmation
//   editor:  the editor of the first group's name open over the list
// The alarm cards are acknowledged in memory (nothing is saved) so the sheets stand at the top.
//
// Usage: phone_sheet_shot DATA_DIR confirm|editor OUT_PNG
// Exit status 0 when the PNG was written.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "app/state/launch_options.h"
#include "app/state/phone_prompt.h"

#include "shot_host.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[2] : "";
    if (mode != "confirm" && mode != "editor") {
        std::fprintf(stderr, "usage: %s DATA_DIR confirm|editor OUT_PNG\n", argv[0]);
        return 2;
    }
    app::set_active_layout(app::Layout::Phone);
    app::LaunchOptions options;
    options.data_dir = argv[1];
    options.shot = argv[3];
    options.no_query = true;

    app::WindowSettings window;
    window.title = "phone";
    window.width = static_cast<int>(app::PHONE_WINDOW.width);
    window.height = static_cast<int>(app::PHONE_WINDOW.height);
    window.min_width = static_cast<int>(app::PHONE_MIN_WINDOW.width);
    window.min_height = static_cast<int>(app::PHONE_MIN_WINDOW.height);

    std::shared_ptr<std::atomic<bool>> done, failed;
    auto error = app::run_window(window, [&](app::Gui& gui) -> std::unique_ptr<app::Application> {
        auto state = app::new_app(gui, options);
        done = state->window.shot_done;
        failed = state->window.shot_failed;
        state->records.settings.cold_alert = false;
        state->records.settings.dust_alert = false;
        if (!state->records.groups.empty()) {
            if (mode == "confirm") {
                state->view.pending_group_delete = state->records.groups[0].name;
                state->view.pending_address_delete = 0;
            } else {
                state->view.phone_prompt = app::group_name_prompt(state->records.groups[0].name);
            }
        }
        return std::make_unique<shottest::Host>(std::move(state));
    });
    if (error) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    return done && done->load() && !failed->load() ? 0 : 1;
}
