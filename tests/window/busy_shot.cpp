// Screenshots of the whole window with a full data folder at any allowed size: the real window,
// state and passes, after the start-up query (to whatever network the environment points it at:
// the offline test network), in the desktop or the phone layout. One start takes a series of
// shots of one window size, one after another, each from its own view state:
//   PANEL_WIDTH  desktop: the right panel's width in points (its minimum 240, default 330,
//                maximum 560); not used by the phone
//   TAB          phone: the tab (0 addresses, 1 history, 2 settings)
//   COLLAPSED    -1: the groups as the data folder leaves them (or as the shot before left
//                them); else those and the first COLLAPSED groups collapsed, in memory (nothing
//                is saved), so that the later groups come up the list.
//
// Usage: busy_shot DATA_DIR desktop|phone WIDTHxHEIGHT {PANEL_WIDTH TAB COLLAPSED OUT_PNG}...
// Exit status 0 when every PNG was written.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/state/launch_options.h"

#include "shot_host.h"

namespace {

struct Shot {
    float panel_width = 0;
    int tab = 0;
    int collapsed = -1;
    std::string out;
};

// The shots in order: when one is written, the next one's view state is set and its capture
// starts over (the same settling frames as a single shot's).
class ShotSeries : public app::Application {
public:
    ShotSeries(std::unique_ptr<app::App> state, std::vector<Shot> shots)
        : data_collapsed_(state->view.collapsed_groups), host_(std::move(state)), shots_(std::move(shots)) {
        begin(0);
    }
    void logic(app::Gui& gui) override {
        next_when_written();
        host_.logic(gui);
    }
    void ui(app::Gui& gui) override {
        next_when_written();
        host_.ui(gui);
    }

private:
    void next_when_written() {
        app::App& state = host_.state();
        if (!state.window.shot_done->load() || state.window.shot_failed->load() || next_ >= shots_.size()) return;
        state.window.shot_done->store(false);
        state.window.shot_requested = false;
        state.window.shot_frames = 0;
        begin(next_);
    }
    void begin(std::size_t i) {
        app::App& state = host_.state();
        const Shot& shot = shots_[i];
        state.window.shot_path = shot.out;
        state.view.right_panel_width = shot.panel_width;
        state.view.phone_tab = static_cast<std::size_t>(shot.tab);
        if (shot.collapsed >= 0) {
            state.view.collapsed_groups = data_collapsed_;
            for (int g = 0; g < shot.collapsed && g < static_cast<int>(state.records.groups.size()); ++g)
                state.view.collapsed_groups.insert(state.records.groups[g].name);
        }
        next_ = i + 1;
    }

    const decltype(app::App::view.collapsed_groups) data_collapsed_;  // as the data folder says
    shottest::Host host_;
    std::vector<Shot> shots_;
    std::size_t next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const bool args_ok = argc >= 8 && (argc - 4) % 4 == 0;
    const std::string layout = args_ok ? argv[2] : "";
    const std::string size = args_ok ? argv[3] : "";
    const auto x = size.find('x');
    if ((layout != "desktop" && layout != "phone") || x == std::string::npos) {
        std::fprintf(stderr, "usage: %s DATA_DIR desktop|phone WIDTHxHEIGHT {PANEL_WIDTH TAB COLLAPSED OUT_PNG}...\n", argv[0]);
        return 2;
    }
    const bool phone = layout == "phone";
    app::set_active_layout(phone ? app::Layout::Phone : app::Layout::Desktop);
    std::vector<Shot> shots;
    for (int a = 4; a + 3 < argc; a += 4)
        shots.push_back(Shot{std::stof(argv[a]), std::stoi(argv[a + 1]), std::stoi(argv[a + 2]), argv[a + 3]});
    app::LaunchOptions options;
    options.data_dir = argv[1];
    options.shot = shots.front().out;
    options.tab = shots.front().tab;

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
        return std::make_unique<ShotSeries>(std::move(state), shots);
    });
    if (error) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    return done && done->load() && !failed->load() ? 0 : 1;
}
