// Making the application state when the main window opens.
#pragma once

#include <memory>
#include <string>

#include "app/shell/shell.h"
#include "app/state/app_state.h"
#include "app/state/launch_options.h"

namespace app {

// The import box's sample text for screenshots of the import window: a noted Bitcoin address,
// a bare Ethereum address and a line whose checksum fails.
extern const char* const SAMPLE_IMPORT_TEXT;

// Theme, text sizes and spacing, title bar, data folder, records, start dialogs. Never fails.
std::unique_ptr<App> new_app(Gui& gui, const LaunchOptions& options);

// The part of the creation that reads the data folder and the launch options: records (with
// missing groups added and saved), snapshot, events, history, import target, start dialogs.
std::unique_ptr<App> load_app_state(const LaunchOptions& options);

// Starts reading the records of the options' data folder (or the one set) on a thread of its
// own, for the next load_app_state of that folder to take: a long list is read while the window
// opens rather than after.
void read_records_ahead(const LaunchOptions& options);

// Releases the state; nothing is saved.
void drop_app(std::unique_ptr<App> app);

// Text sizes and spacing of the desktop or the phone layout, applied to the toolkit's style.
void apply_text_style(Layout layout);

// The window's application object: the state, called by the shell every frame. When given,
// `shot_failed` becomes the state's flag for a screenshot that could not be written, so the
// caller can end the process with failure after the window closes.
std::unique_ptr<Application> make_application(Gui& gui, const LaunchOptions& options,
                                              std::shared_ptr<std::atomic<bool>> shot_failed = nullptr);

}  // namespace app
