#include "app/shell/input_events.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <set>

namespace app {

bool is_modifier(int key) { return key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER; }

namespace {

// A key whose work is the character it types: its press and that character go together.
bool types_a_character(int key) {
    return key < GLFW_KEY_ESCAPE || (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_EQUAL && key != GLFW_KEY_KP_ENTER);
}

bool is_shift(int key) { return key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT; }

constexpr int COMMAND_MODS = GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER;

// What a frame has taken so far.
struct Taken {
    std::set<int> changed;         // keys whose state changed, typing aside
    bool typed = false;            // a character, or the press of a key that types one
    bool acted = false;            // a key that edits, moves or acts went down
    bool command_changed = false;  // Ctrl, Alt or Super went down or up
    bool keyboard = false;         // any key or character
    bool button = false, wheel = false;

    // Whether the frame can take `e` too; notes it when it can.
    bool take(const InputEvent& e) {
        switch (e.kind) {
        case InputKind::Character:
            if (acted || command_changed || button || wheel) return false;
            typed = keyboard = true;
            return true;
        case InputKind::Key:
            if (button || wheel) return false;
            keyboard = true;
            return take_key(e);
        case InputKind::Move:
            return !button && !wheel;
        case InputKind::Button:
            if (keyboard || button || wheel) return false;
            button = true;
            return true;
        case InputKind::Wheel:
            if (keyboard || button) return false;
            wheel = true;
            return true;
        }
        return false;
    }

    bool take_key(const InputEvent& e) {
        const bool plain = (e.mods & COMMAND_MODS) == 0;
        if (types_a_character(e.code) && plain && !acted && !command_changed) {
            typed = typed || e.down;
            return true;
        }
        // Shift only changes what the keys after it type or select: the acting key before it
        // was pressed without it.
        if (is_shift(e.code)) return !acted;
        if (changed.contains(e.code)) return false;
        if (is_modifier(e.code)) {
            if (acted || typed) return false;
            command_changed = true;
        } else if (e.down && (!types_a_character(e.code) || !plain)) {
            if (typed) return false;
            acted = true;
        }
        changed.insert(e.code);
        return true;
    }
};

}  // namespace

std::size_t events_for_frame(const std::deque<InputEvent>& waiting) {
    Taken taken;
    std::size_t n = 0;
    for (const InputEvent& e : waiting) {
        if (!taken.take(e)) break;
        ++n;
    }
    // A frame always takes something, or the queue would never move.
    return n > 0 ? n : (waiting.empty() ? 0 : 1);
}

void apply_pointer_event(PointerState& pointer, const InputEvent& e) {
    switch (e.kind) {
    case InputKind::Move: {
        bool held = false;
        for (bool b : pointer.down) held = held || b;
        if (e.x == NO_POINTER && held) return;
        pointer.x = e.x;
        pointer.y = e.y;
        return;
    }
    case InputKind::Button:
        if (e.code >= 0 && e.code < static_cast<int>(std::size(pointer.down))) pointer.down[e.code] = e.down;
        return;
    case InputKind::Wheel:
        pointer.wheel_h += e.x;
        pointer.wheel += e.y;
        return;
    default:
        return;
    }
}

}  // namespace app
