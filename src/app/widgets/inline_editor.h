// The inline editor of a label or a group name: a single-line field bound to the App's edit
// buffer that takes the keyboard focus once, when it opens (asking in every frame would take
// the focus back from whatever else the user clicks, and that click would be lost).
#pragma once

#include <string>
#include <string_view>

namespace app::ui {

// True in the frame the edit ends: the field lost the focus (a click elsewhere, Escape) or
// Enter was pressed. Losing the focus happens when the mouse button goes down on the other
// control, whose click counts when it comes up: the commit is queued first. Escape puts `kept`
// (what the editor stands for, unchanged) back in the buffer. After Enter the field asks for the
// keyboard again: when the commit refuses the text and keeps the editor open, what is typed next
// goes on in it.
bool inline_editor(std::string_view id, std::string& buffer, std::string_view kept, std::string_view hint, float width);

}  // namespace app::ui
