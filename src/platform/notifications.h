// Desktop notifications: org.freedesktop.Notifications over the session bus (session_bus.h).
// They need no tray icon: the desktop's notification service shows them by itself.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct DesktopNotification {
    std::string app_name;
    std::string icon;   // a themed icon name ("dialog-warning")
    std::string title;  // plain text
    std::string body;   // markup: the caller escapes outside text
    bool urgent = false;
};

// Hands the notification to the desktop without waiting. `taken` is called once: true when a
// notification service exists (it runs, or the bus can start it), false when it does not or
// there is no session bus; the service's own reply is not waited for. Both callbacks are called
// on the bus thread (`taken` on the caller's only when that thread cannot be started);
// `clicked` when the user clicks the notification.
void send_notification(const DesktopNotification& n, std::function<void()> clicked, std::function<void(bool)> taken);

}  // namespace platform
