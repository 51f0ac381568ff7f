/*
 * Marks an X11 window's decorations as dark or light by setting its _GTK_THEME_VARIANT property
 * through GLFW's native display and window handles.
 */
#include "platform/title_bar.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace platform {

bool set_title_bar_dark(GLFWwindow* window, bool dark) {
    if (!window) return false;
    Display* dpy = glfwGetX11Display();
    if (!dpy) return false;
    Window w = glfwGetX11Window(window);
    if (!w) return false;
    Atom prop = XInternAtom(dpy, "_GTK_THEME_VARIANT", False);
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const char* value = dark ? "dark" : "light";
    // Format 8 with type UTF8_STRING: the length is the byte count without the terminating zero,
    // and PropModeReplace overwrites any earlier variant.
    XChangeProperty(dpy, w, prop, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(value),
                    static_cast<int>(std::strlen(value)));
    // Sends the request now rather than at the next event round.
    XFlush(dpy);
    return true;
}

}  // namespace platform
