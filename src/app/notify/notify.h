// The program's presence outside its window: the notification-area icon with its menu, the
// desktop notifications and the alarm sounds, and the process-wide cells through which the icon
// talks to the frame passes.
//
// The icon does not exist from the start: the logic pass asks for it on first need (a finished
// run's notification, or the close button hiding the window). The pass never waits on the bus:
// its requests run on the bus thread and their answers come back as messages. The icon's menu
// and clicks arrive on the session bus's own thread (platform/session_bus.h), which only sets the
// cells below and wakes the window; the window itself is shown and hidden by the UI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/state/frame_logic.h"
#include "app/state/repaint.h"
#include "engine/change_detect.h"

namespace notify {

// The main window, set once at start-up (not in screenshot mode); null until then.
extern std::atomic<void*> main_window;
// True while the icon is in the notification area.
extern std::atomic<bool> tray_icon_added;
// Set by the menu item "立即查詢", taken by the logic pass.
extern std::atomic<bool> query_now_requested;
// True while the main window is hidden to the tray.
extern std::atomic<bool> hidden_to_tray;
// Set when the tray asks for the main window (menu "顯示", a click on the icon or on a
// notification), taken by the logic pass, which shows the window on the UI thread.
extern std::atomic<bool> show_requested;

// Start-up, not in screenshot mode: the main window and the handle that wakes it for a frame.
void register_main_window(void* window, app::GuiHandle repaint);

// What the icon looks like: the program's title and its size × size RGBA picture. Set before the
// window opens; without it the icon has no picture.
void set_tray_look(std::string title, std::vector<std::uint8_t> rgba, int size);

// Asks for the icon in the notification area without waiting: made on first need. The answer
// (true when the icon is there; false without a session bus, a StatusNotifierWatcher or a host
// that draws icons) arrives through take_desktop_answers; a request while one is in flight shares
// its answer. A later request after a failure tries again.
void request_tray_icon();
// Takes the icon away when it is there.
void remove_tray_icon();
// Asks for the main window to be shown again (any thread); nothing before start-up registered it.
void show_main_window();

// Sends a finished run's notification to the desktop (title and body cut to their fields, the
// body escaped) without waiting; the answer (true when a notification service took it) arrives
// through take_desktop_answers.
void send_notification(const engine::NotificationSummary& summary);
// The desktop's answers since the last call, in the order they came; each wakes the window.
std::vector<app::DesktopAnswer> take_desktop_answers();
// Plays the sound of a beep; silent where no sound can play.
void beep(app::Beep beep);

// The tray, notification and sound members of the logic pass's host.
void fill_logic_host(app::LogicHost& host);

}  // namespace notify
