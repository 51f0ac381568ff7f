// Light or dark window decorations: the X11 "_GTK_THEME_VARIANT" hint that window managers and
// decorators read.
#pragma once

struct GLFWwindow;

namespace platform {

// Sets the hint on the window; false when the window is not an X11 window (nothing done).
bool set_title_bar_dark(GLFWwindow* window, bool dark);

}  // namespace platform
