// A block of the user's text shown in a frame, wrapped so that every line can be read to its
// end, that turns into a multi-line text field when tapped (or when the caller asks) and back
// into the wrapped block when the field loses the keyboard focus. For narrow screens, where a
// text field would hide the end of every long line.
#pragma once

#include <string>
#include <string_view>

#include "app/widgets/frames.h"
#include "app/widgets/text.h"

namespace app::ui {

struct TextBoxLook {
    FrameLook frame{};             // fill, stroke, corner radius; its margin pads the text
    TextStyle text{};              // the text's size and face, also while it is edited
    Paint ink{};                   // the text's colour
    std::string_view empty{};      // shown instead of a text that is empty or only white space
    Paint empty_ink{};
    float min_height = 0;          // the content area's least height
    float max_field_height = 260;  // the field's greatest height; a longer text scrolls in it
};

// `id` names the box; `focus` opens the field with the keyboard focus in it. True in each frame
// in which typing changed the text.
bool text_box(std::string_view id, std::string& value, const TextBoxLook& look, bool focus = false);

}  // namespace app::ui
