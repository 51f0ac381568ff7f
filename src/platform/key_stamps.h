// Key strokes that come within one millisecond (a scanner, an auto-typer, a burst of key events
// read at once) carry one time stamp. The window library takes a key's press that has the time
// of that key's last press for a copy an input method made of it, and drops it: the second of
// two Backspaces in one millisecond would never reach the program, though its release came
// between them. Each press that follows a release of its key is read a millisecond after that
// key's last press at the latest, so every stroke is a press of its own; a copy, which comes
// with no release between, keeps its time and is dropped as before.
#pragma once

namespace platform {

// Puts the rule on the X connection of the window library (after it opened one; call it on the
// UI thread before the first events are read). False when there is no X connection.
bool keep_quick_key_strokes();

}  // namespace platform
