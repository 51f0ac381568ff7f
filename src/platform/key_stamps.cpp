#include "platform/key_stamps.h"

#include <array>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // XESetWireToEvent (it defines min and max: the standard headers go first)

namespace platform {

namespace {

// Xlib converts each event read from the server under the connection's lock, whichever thread
// reads: what is kept here changes only there, and when the rule is put on a connection.
struct Stamps {
    Bool (*press_to_event)(Display*, XEvent*, xEvent*) = nullptr;
    Bool (*release_to_event)(Display*, XEvent*, xEvent*) = nullptr;
    std::array<Time, 256> last_press{};  // per key code: the time of its last press as read
    std::array<bool, 256> released{};    // per key code: a release came since that press
} stamps;

// Whether `a` is later than `b`, as server times that wrap round.
bool later(Time a, Time b) { return a != b && static_cast<Time>(a - b) < (Time{1} << 31); }

Bool on_press(Display* display, XEvent* event, xEvent* wire) {
    const Bool kept = stamps.press_to_event(display, event, wire);
    // A synthetic event has no time (another program's, a test's): the library takes it as it is.
    if (!kept || event->type != KeyPress || event->xkey.time == CurrentTime) return kept;
    const unsigned code = event->xkey.keycode & 0xff;
    Time& last = stamps.last_press[code];
    if (stamps.released[code] && last != 0 && !later(event->xkey.time, last)) event->xkey.time = last + 1;
    last = event->xkey.time;
    stamps.released[code] = false;
    return kept;
}

Bool on_release(Display* display, XEvent* event, xEvent* wire) {
    const Bool kept = stamps.release_to_event(display, event, wire);
    if (kept && event->type == KeyRelease) stamps.released[event->xkey.keycode & 0xff] = true;
    return kept;
}

}  // namespace

bool keep_quick_key_strokes() {
    Display* display = glfwGetX11Display();
    if (!display) return false;
    XLockDisplay(display);
    const auto press = XESetWireToEvent(display, KeyPress, on_press);
    const auto release = XESetWireToEvent(display, KeyRelease, on_release);
    // A new connection (the library opens one each time it starts) starts afresh; on the same
    // one the rule is there already.
    if (press != on_press) stamps = Stamps{press, release};
    XUnlockDisplay(display);
    return true;
}

}  // namespace platform
