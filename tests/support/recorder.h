// The program's application state in a window test (window_driver.h), with what the test's script
// reads of it copied after each frame: the application goes with the window, and the script runs
// on a thread of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/frame.h"
#include "app/shell/new_app.h"
#include "app/state/app_state.h"
#include "app/state/launch_options.h"
#include "app/widgets/item_log.h"
#include "support/window_driver.h"

namespace wintest {

// `Seen` holds the copy: its take(app, gui, items) runs on the window's thread after each frame,
// with the items the frame drew, and locks what the script reads.
template <class Seen>
class Recorder : public app::Application {
public:
    // `setup` changes the new state before the first frame, as records read from the data folder:
    // the figures worked out as the records loaded are worked out again.
    Recorder(app::Gui& gui, const app::LaunchOptions& options, Seen& seen, const std::function<void(app::App&)>& setup)
        : app_(app::new_app(gui, options)), seen_(seen) {
        if (!setup) return;
        setup(*app_);
        app_->figures.changed(app::figure_inputs::ALL);
    }
    ~Recorder() override { app::drop_app(std::move(app_)); }
    void logic(app::Gui& gui) override { app::frame_logic(*app_, gui); }
    void ui(app::Gui& gui) override {
        app::ui::ItemLog log;
        app::ui::set_item_log(&log);
        app::frame_ui(*app_, gui);
        app::ui::set_item_log(nullptr);
        seen_.take(*app_, gui, std::move(log.items));
    }

private:
    std::unique_ptr<app::App> app_;
    Seen& seen_;
};

// The window of a test: its title and size, the layout, and what the program starts with.
struct TestWindow {
    std::string title;
    int width = 0, height = 0;
    bool phone = false;
    int min_size = 0;                   // the window's least width and height; 0: the toolkit's
    std::optional<std::string> dialog;  // a window open at start (LaunchOptions::dialog)
};

// Opens the program's window on the data folder `data` (no query at start) with `setup` applied to
// its state, records after each frame into `seen`, and runs the script; the driver's failure, if
// any.
template <class Seen>
std::optional<std::string> run_recorded(const TestWindow& w, const std::filesystem::path& data, Seen& seen,
                                        const std::function<void(app::App&)>& setup,
                                        const std::function<void(WindowDriver&)>& script) {
    app::set_active_layout(w.phone ? app::Layout::Phone : app::Layout::Desktop);
    app::LaunchOptions options;
    options.data_dir = data;
    options.no_query = true;
    options.dialog = w.dialog;
    app::WindowSettings ws;
    ws.title = w.title;
    ws.width = w.width;
    ws.height = w.height;
    ws.min_width = ws.min_height = w.min_size;
    WindowDriver driver;
    return driver.run(
        ws, [&](app::Gui& gui) { return std::make_unique<Recorder<Seen>>(gui, options, seen, setup); }, script);
}

}  // namespace wintest
