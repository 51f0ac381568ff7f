// The program's application state in a window test (window_driver.h), with what the test's script
// reads of it copied after each frame: the application goes with the window, and the script runs
// on a thread of its own.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/shell/frame.h"
#include "app/shell/new_app.h"
#include "app/state/app_state.h"
#include "app/widgets/item_log.h"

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

}  // namespace wintest
