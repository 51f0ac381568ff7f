// The two per-frame passes the window calls on the application state, and the screenshot step.
#pragma once

#include "app/shell/shell.h"
#include "app/state/app_query.h"
#include "app/state/app_state.h"
#include "app/import/import_clicks.h"
#include "app/state/ui_action.h"

namespace app {

// Logic pass: applies what arrived since the last frame, then the timers.
void frame_logic(App& app, Gui& gui);

// UI pass: draws the window and drives screenshot mode.
void frame_ui(App& app, Gui& gui);

// The panels of a frame in the desktop and in the phone layout, with the views in them; the
// shared windows are not among them. The phone's import screen is in its central panel and sets
// `import_clicks`. The desktop's returns the height its bottom bar takes.
float desktop_panels(App& app, Actions& actions);
void phone_panels(App& app, Actions& actions, ImportClicks& import_clicks);

// Screenshot mode: counts frames with neither a query run nor a change-details fetch in flight,
// asks for the capture on the 20th and closes the window once the file has been written. Does
// nothing without "--shot".
void screenshot_step(App& app, Gui& gui);

// Frames counted before the capture.
inline constexpr std::uint32_t SHOT_FRAMES = 20;

}  // namespace app
