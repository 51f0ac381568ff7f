/*
 * Keeps one private X connection, opened on the first clipboard_sequence call, subscribed to
 * XFixes owner changes of CLIPBOARD; each call drains the queued events under a mutex and counts
 * the selection notices. Ownership is checked on GLFW's own connection by matching the owner's id
 * against that connection's resource-id range.
 */
#include "platform/clipboard_watch.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcb.h>

#include <mutex>

namespace platform {

namespace {

// A connection of its own, so the selection events never reach GLFW's event queue.
struct SelectionWatch {
    std::mutex mutex;
    bool tried = false;
    Display* display = nullptr;
    int event_base = 0;
    std::uint32_t changes = 0;

    bool open() {
        // Only one open is ever attempted: a failure stays cached, so later calls return none
        // without reconnecting.
        if (tried) return display != nullptr;
        tried = true;
        display = XOpenDisplay(nullptr);
        if (!display) return false;
        int error_base = 0;
        if (!XFixesQueryExtension(display, &event_base, &error_base)) {
            XCloseDisplay(display);
            display = nullptr;
            return false;
        }
        Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        XFixesSelectSelectionInput(display, DefaultRootWindow(display), clipboard,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        // Syncs so the subscription reaches the server before the first count is read.
        XSync(display, False);
        return true;
    }
};

SelectionWatch& watch() {
    static SelectionWatch w;
    return w;
}

}  // namespace

std::optional<std::uint32_t> clipboard_sequence() {
    SelectionWatch& w = watch();
    std::lock_guard lock(w.mutex);
    if (!w.open()) return std::nullopt;
    while (XPending(w.display) > 0) {
        XEvent ev;
        XNextEvent(w.display, &ev);
        // Events of any other type are drained and dropped.
        if (ev.type == w.event_base + XFixesSelectionNotify) ++w.changes;
    }
    return w.changes;
}

bool own_window_owns_clipboard() {
    Display* display = glfwGetX11Display();
    if (!display) return false;
    Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    if (owner == None) return false;
    // Every window this connection made carries the connection's resource-id base.
    const xcb_setup_t* setup = xcb_get_setup(XGetXCBConnection(display));
    // Example: with mask 0x001FFFFF and base 0x04400000, owner 0x04400012 masks to 0x04400000 and
    // matches.
    return (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

}  // namespace platform
