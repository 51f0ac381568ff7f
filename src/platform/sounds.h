// Event sounds of the desktop's sound theme (libcanberra), for the program's beeps.
#pragma once

namespace platform {

// Hands the theme's sound for the event ("dialog-warning", "dialog-information",
// "dialog-error") to the sound thread and returns at once: reaching the sound server can take a
// while, and never on the caller's thread. Silent where nothing can sound (no sound device, no
// such sound), and a beep is dropped while others still wait to play.
void play_event_sound(const char* event_id);

// Starts the sound thread now, if it is not there yet (it waits for the first beep): the
// window's start, not the frame of a beep, should pay for the thread.
void prepare_event_sounds();

}  // namespace platform
