// The notification-area icon on the Linux desktop: a StatusNotifierItem with a
// com.canonical.dbusmenu menu, registered with the desktop's StatusNotifierWatcher over the
// session bus (see session_bus.h).
//
// The icon "can be shown" only while a watcher runs and a host (a panel that draws such icons)
// has registered with it. When the watcher goes away the icon is gone; when a watcher appears
// again, an icon that had been shown registers again by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct TrayIconLook {
    std::string id;       // a stable name of the program
    std::string title;    // the program's title
    std::string tooltip;  // the tooltip's title line
    int size = 0;         // the picture: size × size
    std::vector<std::uint8_t> rgba;  // RGBA, rows from the top, not premultiplied
    std::vector<std::string> menu;   // item labels in order; an empty label is a separator
};

// Called on the bus thread: they must only set flags and wake the window.
struct TrayIconEvents {
    std::function<void()> activate;         // the icon was clicked
    std::function<void(std::size_t)> menu;  // the menu item at this index was chosen
    std::function<void(bool)> shown;        // the icon appeared (again) or disappeared
};

// Shows the icon without waiting. `done` is called once, on the bus thread (on the caller's only
// when that thread cannot be started): true when the watcher accepted the icon, false without a
// session bus, a watcher or a host. May be called again after a failure; once shown, later calls only answer
// true.
void add_tray_icon(const TrayIconLook& look, TrayIconEvents events, std::function<void(bool)> done);

// Takes the icon away (it does not come back with a new watcher). From any thread.
void remove_tray_icon();

}  // namespace platform
