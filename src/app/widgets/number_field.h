// A number typed in a field, for screens without a mouse to drag with (the phone layout): the
// value is kept within its range as it is typed, and shown with a fixed number of decimals.
#pragma once

#include <string_view>

namespace app::ui {

struct NumberFieldLook {
    int decimals = 0;            // digits after the point; 0 keeps whole numbers
    float width = 0;             // 0: the available width
    bool focus_on_open = false;  // take the keyboard focus in the frame after it first appears
};

struct NumberFieldResult {
    bool edited = false;     // the value changed in this frame
    bool committed = false;  // editing ended in this frame (Enter, or the focus went elsewhere)
    bool entered = false;    // ... and it ended with Enter
};

NumberFieldResult number_field(std::string_view id, double& value, double min, double max,
                               const NumberFieldLook& look = {});

}  // namespace app::ui
