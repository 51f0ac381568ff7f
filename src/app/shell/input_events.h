// The window system's input (keys, typed characters, pointer moves, mouse buttons, the wheel),
// handed to the toolkit in the order it came. The toolkit reads its input as a state once a
// frame: which keys and buttons are held, where the pointer is. A key or a button pressed and
// released between two frames (a quick tap, or anything on a busy window) would never be seen
// down, and a tap that came after some typing would act in the frame that inserts the typing,
// before it or in a field the typing never reached. The events wait in one queue instead, and
// each frame takes as many from its front as it can show truthfully; the rest wait for the frames
// that follow, which the shell draws at once.
#pragma once

#include <cfloat>
#include <cstddef>
#include <deque>

namespace app {

enum class InputKind { Key, Character, Move, Button, Wheel };

struct InputEvent {
    InputKind kind = InputKind::Key;
    int code = -1;  // Key: a GLFW key code; Button: a GLFW mouse button
    bool down = false;
    char32_t character = 0;
    int mods = 0;        // Key: the GLFW modifier bits held when the key changed
    float x = 0, y = 0;  // Move: where the pointer went (NO_POINTER when it left); Wheel: the turn
};

// The position of a pointer that left the window.
inline constexpr float NO_POINTER = -FLT_MAX;

// Shift, Ctrl, Alt or Super, left or right.
bool is_modifier(int key);

// How many events from the front of `waiting` the next frame takes; at least one when any wait.
//
// Keys. A frame shows each key in one state only, so it stops before a key whose state already
// changed in it; and a key is read with the modifiers its own event says were held. Plain typing
// (the press and release of a key that types a character, with no Ctrl, Alt or Super, and Shift
// changing between them) is never read as a key: its characters carry it, so a burst of typing
// goes in one frame, however fast it came. A key that edits, moves or acts (Backspace, Return,
// the arrows, a Ctrl shortcut) waits for the characters typed before it to land in a frame of
// their own, and characters typed after it wait for the next frame: each widget sees characters
// and acting keys in the order they came, whichever of the two it handles first. Ctrl, Alt and
// Super, which turn typing into shortcuts, never change in a frame that types.
//
// The pointer. Moves merge: a frame shows where the pointer went last. A button that goes down or
// up starts a frame of its own (moves before it included) and ends it, so that a click acts only
// after every key before it has landed where the keyboard was, a press and its release are each
// seen, and nothing typed after a click is inserted before the click moves the keyboard. The
// wheel turns where the pointer is: its turns merge, and a move after them waits.
std::size_t events_for_frame(const std::deque<InputEvent>& waiting);

// Where the pointer is and which buttons are held, as the frames so far were shown.
struct PointerState {
    float x = NO_POINTER, y = NO_POINTER;
    bool down[5] = {};  // the toolkit's buttons: left, right, middle, back, forward
    float wheel = 0, wheel_h = 0;  // the turn this frame takes
};

// A queue of input as the window system reports it; what the toolkit is given each frame.
class InputQueue {
public:
    // A press or release (a repeat of a held key is left to the toolkit, which repeats a held
    // key itself).
    void key(int key, bool down, int mods) { waiting_.push_back({InputKind::Key, key, down, 0, mods}); }
    void character(char32_t c) { waiting_.push_back({InputKind::Character, -1, false, c, 0}); }
    void move(float x, float y) { waiting_.push_back({InputKind::Move, -1, false, 0, 0, x, y}); }
    void button(int button, bool down) { waiting_.push_back({InputKind::Button, button, down}); }
    void wheel(float x, float y) { waiting_.push_back({InputKind::Wheel, -1, false, 0, 0, x, y}); }

    // Hands the events of the next frame to `apply`, in order, and drops them from the queue.
    // Without `keyboard`, a key or a character at the front waits, and so does all behind it.
    template <class Apply>
    void feed_frame(Apply&& apply, bool keyboard = true) {
        if (!keyboard && !waiting_.empty() &&
            (waiting_.front().kind == InputKind::Key || waiting_.front().kind == InputKind::Character))
            return;
        const std::size_t n = events_for_frame(waiting_);
        for (std::size_t i = 0; i < n; ++i) apply(waiting_[i]);
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(n));
    }

    // True while events wait for a frame: the next one must be drawn without waiting for input.
    bool waiting() const { return !waiting_.empty(); }

private:
    std::deque<InputEvent> waiting_;
};

// Applies one pointer event to the pointer's state. A pointer that leaves the window while a
// button is held stays where it was last seen (the window still follows a drag).
void apply_pointer_event(PointerState& pointer, const InputEvent& e);

}  // namespace app
