// The window's application object for the screenshot programs that set up the state in code
// before the first frame: the real logic and UI passes over that state.
#pragma once

#include <memory>

#include "app/shell/frame.h"
#include "app/shell/new_app.h"
#include "app/shell/shell.h"

namespace shottest {

class Host : public app::Application {
public:
    explicit Host(std::unique_ptr<app::App> state) : state_(std::move(state)) {}
    ~Host() override { app::drop_app(std::move(state_)); }
    void logic(app::Gui& gui) override { app::frame_logic(*state_, gui); }
    void ui(app::Gui& gui) override { app::frame_ui(*state_, gui); }
    app::App& state() { return *state_; }

private:
    std::unique_ptr<app::App> state_;
};

}  // namespace shottest
