/*
 * Publishes the tray icon on the session bus as a StatusNotifierItem object with a dbusmenu object
 * beside it, and offers it to the StatusNotifierWatcher. All state sits in one Tray, made by the
 * first add on the bus thread and deleted when the connection is lost; handlers and replies reach
 * it through the global pointer. Adding exports both objects, takes the bus name, asks the watcher
 * whether a host is registered and only then registers. The daemon's NameOwnerChanged signal
 * tracks the watcher leaving and coming back, and removing gives the name up but keeps the
 * objects.
 */
#include "platform/tray_icon.h"

#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <tuple>
#include <utility>

#include "platform/session_bus.h"

namespace platform {

namespace {

constexpr const char* WATCHER = "org.kde.StatusNotifierWatcher";
constexpr const char* WATCHER_PATH = "/StatusNotifierWatcher";
constexpr const char* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
constexpr const char* ITEM_PATH = "/StatusNotifierItem";
constexpr const char* MENU_INTERFACE = "com.canonical.dbusmenu";
constexpr const char* MENU_PATH = "/MenuBar";
constexpr const char* DBUS = "org.freedesktop.DBus";
constexpr const char* PROPERTIES = "org.freedesktop.DBus.Properties";
// Bounds each call to the watcher, so a watcher that never answers ends in an error reply instead
// of a reply that never comes.
constexpr std::chrono::seconds CALL_TIMEOUT{3};

using Pixmap = sdbus::Struct<std::int32_t, std::int32_t, std::vector<std::uint8_t>>;
using ToolTip = sdbus::Struct<std::string, std::vector<Pixmap>, std::string, std::string>;
using Props = std::map<std::string, sdbus::Variant>;
using MenuNode = sdbus::Struct<std::int32_t, Props, std::vector<sdbus::Variant>>;
using MenuEvent = sdbus::Struct<std::int32_t, std::string, sdbus::Variant, std::uint32_t>;

// Everything of the icon, on the bus thread only.
struct Tray {
    // Kept so remove_on_bus can release the name without being handed the connection; it is valid
    // until drop_tray deletes the Tray.
    sdbus::IConnection* conn = nullptr;
    TrayIconLook look;
    TrayIconEvents events;
    std::string service;  // the item's bus name
    // Exported objects and proxies live exactly as long as the Tray: deleting it, in drop_tray or
    // a failed make_tray, destroys them with it.
    std::unique_ptr<sdbus::IObject> item, menu;
    std::unique_ptr<sdbus::IProxy> bus_daemon, watcher;
    // Separate from registered because the name is held while the watcher has not yet answered or
    // has refused the item.
    bool named = false;       // the bus name is ours
    bool registered = false;  // the watcher holds the item
    bool wanted = false;      // shown once and not removed: comes back with a new watcher
};

// Null before the first successful add, after a failed make_tray and after a lost connection;
// asynchronous replies check it because they can arrive after the Tray is gone.
Tray* tray = nullptr;

// Callers must hold a live tray; the program's handler is optional.
void report_shown(bool shown) {
    if (tray->events.shown) tray->events.shown(shown);
}

// ---- the menu ----

bool valid_item(std::int32_t id) { return id >= 1 && static_cast<std::size_t>(id) <= tray->look.menu.size(); }

// Id 0 is the root, which only says it has a submenu; ids 1..n map to look.menu[id-1]. With menu
// {"Open", "", "Quit"}, id 2 is a separator and id 3 is labelled Quit. Every caller checks the id
// range first.
Props item_props(std::int32_t id) {
    Props p;
    if (id == 0) {
        p["children-display"] = sdbus::Variant(std::string("submenu"));
        return p;
    }
    const std::string& label = tray->look.menu[static_cast<std::size_t>(id - 1)];
    if (label.empty()) {
        p["type"] = sdbus::Variant(std::string("separator"));
    } else {
        p["label"] = sdbus::Variant(label);
    }
    p["enabled"] = sdbus::Variant(true);
    p["visible"] = sdbus::Variant(true);
    return p;
}

// Only the root has children, and only when depth is nonzero (a negative depth included), always
// exactly one level; asking for id 3 gives that item alone.
MenuNode menu_node(std::int32_t id, std::int32_t depth) {
    std::vector<sdbus::Variant> children;
    if (id == 0 && depth != 0) {
        for (std::size_t i = 0; i < tray->look.menu.size(); ++i) {
            const auto child = static_cast<std::int32_t>(i + 1);
            children.emplace_back(MenuNode{child, item_props(child), {}});
        }
    }
    return MenuNode{id, item_props(id), std::move(children)};
}

// The thrown error becomes the method's error reply to the caller.
[[noreturn]] void invalid_item(std::int32_t id) {
    throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "no menu item " + std::to_string(id));
}

// Only "clicked" on a labelled item reaches the program, as a zero-based index; the root,
// separators and unknown ids are ignored.
void menu_event(std::int32_t id, const std::string& event) {
    if (event != "clicked" || !valid_item(id)) return;
    const auto index = static_cast<std::size_t>(id - 1);
    if (tray->look.menu[index].empty()) return;
    if (tray->events.menu) tray->events.menu(index);
}

// Every answer is built from tray->look.menu at the time of the call; the labels never change
// after make_tray, so the layout revision stays 1.
void export_menu(sdbus::IConnection& c) {
    tray->menu = sdbus::createObject(c, MENU_PATH);
    auto& m = *tray->menu;
    m.registerMethod("GetLayout").onInterface(MENU_INTERFACE).implementedAs(
        [](std::int32_t parent, std::int32_t depth, const std::vector<std::string>&) {
            if (parent != 0 && !valid_item(parent)) invalid_item(parent);
            return std::tuple<std::uint32_t, MenuNode>(1u, menu_node(parent, depth));
        });
    m.registerMethod("GetGroupProperties").onInterface(MENU_INTERFACE).implementedAs(
        [](const std::vector<std::int32_t>& ids, const std::vector<std::string>&) {
            std::vector<sdbus::Struct<std::int32_t, Props>> out;
            // An empty id list asks for every item, the root included: ids 0 to n.
            std::vector<std::int32_t> all = ids;
            if (all.empty())
                for (std::size_t i = 0; i <= tray->look.menu.size(); ++i) all.push_back(static_cast<std::int32_t>(i));
            for (std::int32_t id : all)
                if (id == 0 || valid_item(id)) out.emplace_back(id, item_props(id));
            return out;
        });
    m.registerMethod("GetProperty").onInterface(MENU_INTERFACE).implementedAs([](std::int32_t id, const std::string& name) {
        if (id != 0 && !valid_item(id)) invalid_item(id);
        Props p = item_props(id);
        auto it = p.find(name);
        if (it == p.end()) throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "no property " + name);
        return it->second;
    });
    m.registerMethod("Event").onInterface(MENU_INTERFACE).implementedAs(
        [](std::int32_t id, const std::string& event, const sdbus::Variant&, std::uint32_t) { menu_event(id, event); });
    m.registerMethod("EventGroup").onInterface(MENU_INTERFACE).implementedAs([](const std::vector<MenuEvent>& events) {
        std::vector<std::int32_t> errors;
        for (const auto& e : events) {
            const std::int32_t id = e.get<0>();
            // Unknown ids are returned as errors while the rest of the group is still handled.
            if (id != 0 && !valid_item(id)) {
                errors.push_back(id);
                continue;
            }
            menu_event(id, e.get<1>());
        }
        return errors;
    });
    // False: nothing needs updating before the menu opens.
    m.registerMethod("AboutToShow").onInterface(MENU_INTERFACE).implementedAs([](std::int32_t) { return false; });
    m.registerMethod("AboutToShowGroup").onInterface(MENU_INTERFACE).implementedAs([](const std::vector<std::int32_t>& ids) {
        std::vector<std::int32_t> errors;
        for (std::int32_t id : ids)
            if (id != 0 && !valid_item(id)) errors.push_back(id);
        // No item needs an update; unknown ids come back in the second list.
        return std::tuple<std::vector<std::int32_t>, std::vector<std::int32_t>>(std::vector<std::int32_t>{}, errors);
    });
    m.registerProperty("Version").onInterface(MENU_INTERFACE).withGetter([] { return std::uint32_t{3}; });
    m.registerProperty("TextDirection").onInterface(MENU_INTERFACE).withGetter([] { return std::string("ltr"); });
    m.registerProperty("Status").onInterface(MENU_INTERFACE).withGetter([] { return std::string("normal"); });
    m.registerProperty("IconThemePath").onInterface(MENU_INTERFACE).withGetter([] { return std::vector<std::string>{}; });
    // These signals are declared for the interface but never emitted, since the menu stays fixed
    // for the Tray's life.
    m.registerSignal("ItemsPropertiesUpdated")
        .onInterface(MENU_INTERFACE)
        .withParameters<std::vector<sdbus::Struct<std::int32_t, Props>>,
                        std::vector<sdbus::Struct<std::int32_t, std::vector<std::string>>>>();
    m.registerSignal("LayoutUpdated").onInterface(MENU_INTERFACE).withParameters<std::uint32_t, std::int32_t>();
    m.registerSignal("ItemActivationRequested").onInterface(MENU_INTERFACE).withParameters<std::int32_t, std::uint32_t>();
    m.finishRegistration();
}

// ---- the item ----

// The icon's picture as the item sends it: ARGB32 in network byte order.
std::vector<std::uint8_t> argb32_network_order(const std::vector<std::uint8_t>& rgba);

// One square picture of look.size pixels per side, shared with the tooltip; a size of zero or less
// sends no picture at all.
std::vector<Pixmap> pixmaps() {
    if (tray->look.size <= 0) return {};
    return {Pixmap{tray->look.size, tray->look.size, argb32_network_order(tray->look.rgba)}};
}

// Id, Title, the picture and the tooltip text come from look, read at each Get; the remaining
// properties are fixed. The icon travels only as pixels: every icon name is empty.
void export_item(sdbus::IConnection& c) {
    tray->item = sdbus::createObject(c, ITEM_PATH);
    auto& o = *tray->item;
    // Registers a string property on the item's interface with the given getter.
    auto text = [&o](const char* name, std::function<std::string()> get) {
        o.registerProperty(name).onInterface(ITEM_INTERFACE).withGetter(std::move(get));
    };
    text("Category", [] { return std::string("ApplicationStatus"); });
    text("Id", [] { return tray->look.id; });
    text("Title", [] { return tray->look.title; });
    text("Status", [] { return std::string("Active"); });
    text("IconName", [] { return std::string(); });
    text("OverlayIconName", [] { return std::string(); });
    text("AttentionIconName", [] { return std::string(); });
    text("AttentionMovieName", [] { return std::string(); });
    text("IconThemePath", [] { return std::string(); });
    o.registerProperty("WindowId").onInterface(ITEM_INTERFACE).withGetter([] { return std::int32_t{0}; });
    o.registerProperty("IconPixmap").onInterface(ITEM_INTERFACE).withGetter([] { return pixmaps(); });
    o.registerProperty("OverlayIconPixmap").onInterface(ITEM_INTERFACE).withGetter([] { return std::vector<Pixmap>{}; });
    o.registerProperty("AttentionIconPixmap").onInterface(ITEM_INTERFACE).withGetter([] { return std::vector<Pixmap>{}; });
    // The tooltip carries no icon name, the same picture, look.tooltip as its title line, and no
    // body text.
    o.registerProperty("ToolTip").onInterface(ITEM_INTERFACE).withGetter([] {
        return ToolTip{std::string(), pixmaps(), tray->look.tooltip, std::string()};
    });
    o.registerProperty("ItemIsMenu").onInterface(ITEM_INTERFACE).withGetter([] { return false; });
    // Points hosts at the menu object exported at MENU_PATH; ItemIsMenu is false, so the menu is
    // reached through this property.
    o.registerProperty("Menu").onInterface(ITEM_INTERFACE).withGetter([] { return sdbus::ObjectPath(MENU_PATH); });
    o.registerMethod("Activate").onInterface(ITEM_INTERFACE).implementedAs([](std::int32_t, std::int32_t) {
        if (tray->events.activate) tray->events.activate();
    });
    // Secondary clicks and scrolling are accepted and ignored.
    o.registerMethod("SecondaryActivate").onInterface(ITEM_INTERFACE).implementedAs([](std::int32_t, std::int32_t) {});
    // Hosts show the menu themselves from the Menu property.
    o.registerMethod("ContextMenu").onInterface(ITEM_INTERFACE).implementedAs([](std::int32_t, std::int32_t) {});
    o.registerMethod("Scroll").onInterface(ITEM_INTERFACE).implementedAs([](std::int32_t, const std::string&) {});
    // Change signals are declared without being emitted: the item's look is fixed once exported.
    for (const char* s : {"NewTitle", "NewIcon", "NewAttentionIcon", "NewOverlayIcon", "NewToolTip"})
        o.registerSignal(s).onInterface(ITEM_INTERFACE);
    o.registerSignal("NewStatus").onInterface(ITEM_INTERFACE).withParameters<std::string>();
    o.finishRegistration();
}

// Tells the watcher about the item; `done` learns whether it took it.
void register_with_watcher(std::function<void(bool)> done) {
    // The reply runs on the bus thread and can come after drop_tray, hence the null check. A
    // success for an item already registered neither changes state nor reports again, and done,
    // when given, hears every outcome.
    tray->watcher->callMethodAsync("RegisterStatusNotifierItem")
        .onInterface(WATCHER)
        .withTimeout(CALL_TIMEOUT)
        .withArguments(tray->service)
        .uponReplyInvoke([done = std::move(done)](const sdbus::Error* error) {
            const bool ok = error == nullptr && tray != nullptr;
            if (ok && !tray->registered) {
                tray->registered = true;
                tray->wanted = true;
                report_shown(true);
            }
            if (done) done(ok);
        });
}

// Only the watcher's name matters; an empty new owner means it left. A new owner brings back only
// an icon that was shown (wanted), is not registered now and still holds its bus name, so a
// removed icon stays away.
void watcher_owner_changed(const std::string& name, const std::string&, const std::string& new_owner) {
    if (!tray || name != WATCHER) return;
    if (new_owner.empty()) {
        if (tray->registered) {
            tray->registered = false;
            report_shown(false);
        }
    } else if (tray->wanted && !tray->registered && tray->named) {
        // A new watcher (the panel restarted): an icon that was shown comes back. Its host may
        // register only after it, so the host is not asked for here.
        register_with_watcher(nullptr);
    }
}

// On any throw the half-built Tray is deleted and the error goes on to the request, which then
// answers false.
void make_tray(sdbus::IConnection& c, const TrayIconLook& look, TrayIconEvents events) {
    tray = new Tray;
    tray->conn = &c;
    tray->look = look;
    tray->events = std::move(events);
    // The process id keeps two running copies from clashing; pid 4242 gives
    // org.kde.StatusNotifierItem-4242-1, the name later passed to the watcher.
    tray->service = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
    try {
        export_item(c);
        export_menu(c);
        tray->watcher = sdbus::createProxy(c, WATCHER, WATCHER_PATH);
        // This proxy exists only for NameOwnerChanged, which reports owner changes of every name;
        // watcher_owner_changed picks out the watcher's.
        tray->bus_daemon = sdbus::createProxy(c, DBUS, "/org/freedesktop/DBus");
        tray->bus_daemon->uponSignal("NameOwnerChanged").onInterface(DBUS).call(
            [](const std::string& name, const std::string& old_owner, const std::string& new_owner) {
                watcher_owner_changed(name, old_owner, new_owner);
            });
        tray->bus_daemon->finishRegistration();
    } catch (...) {
        delete tray;  // the next add starts over
        tray = nullptr;
        throw;
    }
}

// Runs when the connection is lost. shown(false) is reported from a copy of the events, after the
// pointer is null, so the handler never meets the deleted Tray.
void drop_tray() {
    if (!tray) return;
    const bool was_shown = tray->registered;
    TrayIconEvents events = tray->events;
    delete tray;
    tray = nullptr;
    if (was_shown && events.shown) events.shown(false);
}

// On the bus thread: the item is exported, named and offered to the watcher when a host runs.
void add_on_bus(sdbus::IConnection& c, const TrayIconLook& look, TrayIconEvents events, std::function<void(bool)> done) {
    // The loss hook is registered once per process, on the first add, whatever that add's outcome.
    static const bool hooked = [] {
        on_session_bus_lost(drop_tray);
        return true;
    }();
    (void)hooked;
    // Once a Tray exists, the look and events of later adds are ignored.
    if (!tray) make_tray(c, look, std::move(events));
    // Already shown: answers true without asking the watcher again.
    if (tray->registered) return done(true);
    if (!tray->named) {
        // If requestName throws, named stays false, the request answers false, and the next add
        // asks again.
        c.requestName(tray->service);
        tray->named = true;
    }
    // Reads the watcher's property through the Properties interface; no watcher on the bus shows
    // up as an error reply, which counts as no host.
    tray->watcher->callMethodAsync("Get")
        .onInterface(PROPERTIES)
        .withTimeout(CALL_TIMEOUT)
        .withArguments(std::string(WATCHER), std::string("IsStatusNotifierHostRegistered"))
        .uponReplyInvoke([done](const sdbus::Error* error, sdbus::Variant value) {
            bool host = false;
            if (!error) {
                try {
                    // A value that is not a boolean also counts as no host.
                    host = value.get<bool>();
                } catch (...) {
                }
            }
            if (!host || !tray) return done(false);  // no watcher, or nothing that draws icons
            register_with_watcher(done);
        });
}

// Clearing wanted first keeps a watcher restart from bringing the icon back; a failed release is
// ignored and the name still counts as given up.
void remove_on_bus() {
    if (!tray) return;
    sdbus::IConnection& c = *tray->conn;
    tray->wanted = false;
    const bool was_shown = tray->registered;
    tray->registered = false;
    // Giving the name up is what tells the watcher the item is gone. The objects stay: this may
    // run inside one of their own handlers (the menu's "exit").
    if (tray->named) {
        try {
            c.releaseName(tray->service);
        } catch (...) {
        }
        tray->named = false;
    }
    if (was_shown) report_shown(false);
}

// Moves each pixel's alpha byte to the front: RGBA bytes 255,0,0,128 (half-transparent red) become
// 128,255,0,0. Trailing bytes short of a whole pixel are dropped.
std::vector<std::uint8_t> argb32_network_order(const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out(rgba.size() / 4 * 4);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        out[i] = rgba[i + 3];
        out[i + 1] = rgba[i];
        out[i + 2] = rgba[i + 1];
        out[i + 3] = rgba[i + 2];
    }
    return out;
}

}  // namespace

// look is copied into the task and events moved in; on the bus thread add_on_bus gets the answer
// that post_request hands it.
void add_tray_icon(const TrayIconLook& look, TrayIconEvents events, std::function<void(bool)> done) {
    post_request(
        [look, events = std::move(events)](sdbus::IConnection& c, const std::function<void(bool)>& answer) mutable {
            add_on_bus(c, look, std::move(events), answer);
        },
        std::move(done));
}

void remove_tray_icon() {
    // From a handler of the icon (its menu's exit) the name goes at once, before the process ends.
    if (on_session_bus_thread()) return remove_on_bus();
    // Queued with no unreachable callback, so a removal that cannot reach the bus is dropped
    // silently.
    post_to_session_bus([](sdbus::IConnection&) { remove_on_bus(); });
}

}  // namespace platform
