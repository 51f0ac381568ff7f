// Watching the clipboard on X11: a count of its changes (the XFixes extension reports every new
// owner of the CLIPBOARD selection) and whether this program's own window owns it.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// How many times the clipboard changed since the count began (at the first call). None when
// there is no X display or it lacks the XFixes extension.
std::optional<std::uint32_t> clipboard_sequence();

// Whether a window of this program (its GLFW connection) owns the clipboard. Asking the
// clipboard's owner for data then would wait on our own busy UI thread. False without X11.
bool own_window_owns_clipboard();

}  // namespace platform
