#include "app/shell/key_events.h"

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

}  // namespace

std::size_t events_for_frame(const std::deque<KeyEvent>& waiting) {
    std::set<int> changed;
    bool key_pressed = false;     // a key that is no modifier went down
    bool acting_changed = false;  // a key that edits or moves went down, or a modifier changed
    std::size_t n = 0;
    for (const KeyEvent& e : waiting) {
        if (e.key < 0) {
            if (acting_changed) break;
        } else {
            const bool modifier = is_modifier(e.key);
            if (changed.contains(e.key) || (modifier && key_pressed)) break;
            changed.insert(e.key);
            key_pressed = key_pressed || (e.down && !modifier);
            acting_changed = acting_changed || modifier || (e.down && !types_a_character(e.key));
        }
        ++n;
    }
    return n;
}

}  // namespace app
