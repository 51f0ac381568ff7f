// Event sounds of the desktop's sound theme (libcanberra), for the program's beeps.
#pragma once

namespace platform {

// Starts the theme's sound for the event ("dialog-warning", "dialog-information",
// "dialog-error") and returns at once; false when it cannot be played (no sound device, no
// such sound): the beep is then silent.
bool play_event_sound(const char* event_id);

}  // namespace platform
