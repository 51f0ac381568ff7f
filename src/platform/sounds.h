// Event sounds of the desktop's sound theme (libcanberra), for the program's beeps.
#pragma once

namespace platform {

// Hands the theme's sound for the event ("dialog-warning", "dialog-information",
// "dialog-error") to the sound thread and returns at once: reaching the sound server can take a
// while, and never on the caller's thread. Silent where nothing can sound (no sound device, no
// such sound), and a beep is dropped while others still wait to play.
void play_event_sound(const char* event_id);

}  // namespace platform
