// The window system's key events and typed characters, handed to the toolkit in the order they
// came. The toolkit reads a key as held or not once a frame, so a key pressed and released
// between two frames (a quick tap, or any key on a busy window) would never be seen down. The
// events wait in a queue instead, and each frame takes as many from its front as it can show
// truthfully; the rest wait for the frames that follow, which the shell draws at once.
#pragma once

#include <cstddef>
#include <deque>

namespace app {

struct KeyEvent {
    int key = -1;  // a GLFW key code; -1 for a typed character
    bool down = false;
    char32_t character = 0;
    int mods = 0;  // the GLFW modifier bits held when the key changed
};

// Shift, Ctrl, Alt or Super, left or right.
bool is_modifier(int key);

// How many events from the front of `waiting` the next frame takes; at least one when any wait.
// A frame shows each key in one state only, so it stops before a key whose state already changed
// in it. A modifier (Shift, Ctrl, Alt, Super) that changes after another key went down waits for
// the next frame, so that the key is read with the modifiers that were held when it went down.
// The toolkit inserts a frame's characters before it acts on the frame's keys, so a character
// typed after a key that edits or moves went down (Backspace, the arrows), or after a modifier
// changed, waits too; a character after the press of a printable key is that key's own typing
// and goes in the same frame.
std::size_t events_for_frame(const std::deque<KeyEvent>& waiting);

// A queue of events as the window system reports them; what the toolkit is given each frame.
class KeyQueue {
public:
    // A press or release (a repeat of a held key is left to the toolkit, which repeats a held
    // key itself).
    void key(int key, bool down, int mods) { waiting_.push_back({key, down, 0, mods}); }
    void character(char32_t c) { waiting_.push_back({-1, false, c, 0}); }

    // Hands the events of the next frame to `apply`, in order, and drops them from the queue.
    template <class Apply>
    void feed_frame(Apply&& apply) {
        const std::size_t n = events_for_frame(waiting_);
        for (std::size_t i = 0; i < n; ++i) apply(waiting_[i]);
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(n));
    }

    // True while events wait for a frame: the next one must be drawn without waiting for input.
    bool waiting() const { return !waiting_.empty(); }

private:
    std::deque<KeyEvent> waiting_;
};

}  // namespace app
