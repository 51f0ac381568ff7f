// What the shell reads from, and asks of, the toolkit's own state between frames: popups, the
// text field being typed in, the cursor's blink, and input or windows the frame just drawn left
// for the next one.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace app {

// Closes the innermost open popup (a menu, a submenu, a combo box's list); false when none is open.
bool close_innermost_popup();

// Whether a text field is being typed in: any, or with `title` one of the window of that title
// (or of a part of it).
bool typing_in_text_field(std::string_view title = {});

// Takes the keyboard from the text field being typed in, keeping what was typed (the toolkit's
// own Escape would put the text back as it was); false when no field is being typed in.
bool leave_text_field();

// How long until the active text field's cursor next shows or hides: the toolkit shows it for
// 0.8 s of every 1.2 s, and steadily for a moment after each edit. None when no field is active.
std::optional<std::chrono::duration<double>> next_cursor_blink();

// Whether the frame just drawn left something for the next one: the toolkit saw a mouse button
// go down or up (a click is handled on the release, often a frame after the input came), or a
// window was drawn unseen while the toolkit measured it.
bool toolkit_unsettled();

}  // namespace app
