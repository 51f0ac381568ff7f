/*
 * Sends desktop notifications from the session bus thread. send_notification posts send_on_bus,
 * which builds the Notifier on first use, asks the bus daemon whether the service runs or can be
 * started, reports that through `taken`, and then calls Notify without waiting. The reply's id
 * keys the click callback, which ActionInvoked runs and NotificationClosed removes. A lost bus
 * deletes the Notifier, so the next send builds it again on the new connection.
 */
#include "platform/notifications.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <utility>
#include <vector>

#include "platform/session_bus.h"

namespace platform {

namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* PATH = "/org/freedesktop/Notifications";
constexpr const char* DBUS = "org.freedesktop.DBus";
constexpr std::chrono::seconds DAEMON_TIMEOUT{2};
constexpr std::chrono::seconds NOTIFY_TIMEOUT{25};

// On the bus thread only.
struct Notifier {
    std::unique_ptr<sdbus::IProxy> service, bus_daemon;
    std::map<std::uint32_t, std::function<void()>> clicks;  // by notification id, while shown
};

Notifier* notifier = nullptr;

void drop_notifier() {
    delete notifier;
    notifier = nullptr;
}

void make_notifier(sdbus::IConnection& c) {
    auto n = std::make_unique<Notifier>();
    n->bus_daemon = sdbus::createProxy(c, DBUS, "/org/freedesktop/DBus");
    n->service = sdbus::createProxy(c, SERVICE, PATH);
    // Only the "default" action, a click on the notification itself, runs a callback; ids with no
    // stored callback are ignored.
    n->service->uponSignal("ActionInvoked").onInterface(SERVICE).call([](std::uint32_t id, const std::string& key) {
        if (!notifier || key != "default") return;
        auto it = notifier->clicks.find(id);
        if (it != notifier->clicks.end() && it->second) it->second();
    });
    // Closing for any reason drops the callback, so `clicks` holds only notifications still shown.
    n->service->uponSignal("NotificationClosed").onInterface(SERVICE).call([](std::uint32_t id, std::uint32_t) {
        if (notifier) notifier->clicks.erase(id);
    });
    n->service->finishRegistration();
    notifier = n.release();
}

// Running, or startable by the bus on the first call.
bool service_exists() {
    bool running = false;
    // A failed or timed-out daemon call throws out of send_on_bus, and post_request then answers
    // false.
    notifier->bus_daemon->callMethod("NameHasOwner").onInterface(DBUS).withTimeout(DAEMON_TIMEOUT)
        .withArguments(std::string(SERVICE)).storeResultsTo(running);
    if (running) return true;
    std::vector<std::string> startable;
    notifier->bus_daemon->callMethod("ListActivatableNames").onInterface(DBUS).withTimeout(DAEMON_TIMEOUT)
        .storeResultsTo(startable);
    return std::find(startable.begin(), startable.end(), SERVICE) != startable.end();
}

void send_on_bus(sdbus::IConnection& c, const DesktopNotification& n, std::function<void()> clicked,
                 const std::function<void(bool)>& taken) {
    // Registered once, on the first send, so that a lost connection also drops the proxies made on
    // it.
    static const bool hooked = [] {
        on_session_bus_lost(drop_notifier);
        return true;
    }();
    (void)hooked;
    if (!notifier) make_notifier(c);
    const bool exists = service_exists();
    taken(exists);
    if (!exists) return;
    std::map<std::string, sdbus::Variant> hints;
    // Urgency byte as the notification spec defines it: 2 critical, 1 normal.
    hints["urgency"] = sdbus::Variant(static_cast<std::uint8_t>(n.urgent ? 2 : 1));
    const std::vector<std::string> actions = {"default", "顯示"};
    // replaces_id 0 asks for a new notification; expire_timeout -1 leaves the duration to the
    // service.
    notifier->service->callMethodAsync("Notify")
        .onInterface(SERVICE)
        .withTimeout(NOTIFY_TIMEOUT)
        .withArguments(n.app_name, std::uint32_t{0}, n.icon, n.title, n.body, actions, hints, std::int32_t{-1})
        .uponReplyInvoke([clicked = std::move(clicked)](const sdbus::Error* error, std::uint32_t id) {
            // An error reply stores no callback, and neither does a reply that arrives after the
            // Notifier was dropped.
            if (!error && notifier && clicked) notifier->clicks[id] = clicked;
        });
}

}  // namespace

void send_notification(const DesktopNotification& n, std::function<void()> clicked, std::function<void(bool)> taken) {
    post_request(
        [n, clicked = std::move(clicked)](sdbus::IConnection& c, const std::function<void(bool)>& answer) mutable {
            send_on_bus(c, n, std::move(clicked), answer);
        },
        std::move(taken));
}

}  // namespace platform
