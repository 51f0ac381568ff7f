// Desktop notifications: org.freedesktop.Notifications over the session bus (session_bus.h).
// They need no tray icon: the desktop's notification service shows them by itself.
#pragma once

#include <chrono>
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

// Hands the notification to the desktop. True when a notification service exists (it runs, or
// the bus can start it); the answer is waited for at most `wait`, the service's own reply is
// not. `clicked` is called on the bus thread when the user clicks the notification.
bool send_notification(const DesktopNotification& n, std::function<void()> clicked, std::chrono::milliseconds wait);

}  // namespace platform
