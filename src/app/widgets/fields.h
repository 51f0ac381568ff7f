// Fields the user types or drags into: number drag fields that keep their range also for typed
// values (Ctrl+click or double-click types one, read as the phone's editor reads it) and a
// single-line text field for inline editors and the phone's editor (the multi-line box is
// text_box.h). Text fields are bound to a std::string of the program's own UTF-8: emoji are
// mapped for the toolkit on the way in and back on the way out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <imgui.h>

namespace app::ui {

struct DragLook {
    std::string_view prefix{};  // text before the number, e.g. "NT$ "
    int decimals = 0;           // digits after the point (floating-point fields)
    float width = 0;            // 0: as wide as the largest value needs
};

struct DragResult {
    bool changed = false;  // the value changed in this frame
    std::string refusal;   // why a typed value was refused in this frame (the value stays)
    explicit operator bool() const { return changed; }
};

// Drag fields on [min, max]; `speed` is the change per point of mouse movement. A whole-number
// field (no decimals) typed into, after a double-click or Ctrl+click, takes the typed text when
// the typing ends (Enter, or a click elsewhere) and only as it reads: a whole number within the
// range; anything else is refused with its reason, the value stays and so does the field with
// the typed text (after Enter with the keyboard). Escape closes it, the value as it was.
DragResult drag_number(std::string_view id, std::uint32_t& value, std::uint32_t min, std::uint32_t max, float speed,
                       const DragLook& look = {});
DragResult drag_number(std::string_view id, double& value, double min, double max, float speed,
                       const DragLook& look = {});
ImVec2 drag_size(double max, const DragLook& look = {});

struct TextFieldLook {
    std::string_view hint{};
    float width = 0;             // 0: the toolkit's default
    bool focus_on_open = false;  // take the keyboard focus in the frame after it first appears
};

struct TextFieldResult {
    bool edited = false;     // the text changed in this frame
    bool committed = false;  // editing ended in this frame: Enter, Escape (text restored) or focus lost
    bool entered = false;    // ... and it ended with Enter (a held one's repeat too)
};

// Whether Enter (or the keypad's) went down in this frame: with a field's end of editing, the
// user's "done" rather than a click elsewhere.
bool enter_pressed();

// Whether `id` (a field, a box) was not drawn in the previous frame: it opens now. Asked once a
// frame, as it is drawn.
bool shown_anew(std::string_view id);

// Gives the keyboard focus to the field drawn next when the field `id` was not drawn in the
// previous frame: once, when it opens.
void focus_when_opened(std::string_view id);

// Gives the keyboard back to the field `id` when it is next drawn, its caret where it was: after
// Enter (or a button) committed what it holds and the commit was refused, what is typed next
// goes on in the field. Called within the window and ID scope that draw the field.
void focus_again(std::string_view id);

// Whether a field asked in the frame just built for the keyboard back and has not got it yet: it
// takes it in the frames that follow, and a key handed to the toolkit before then would reach
// no field and be lost.
bool keyboard_on_its_way();

// A single-line text field. An inline editor asks for the focus once, when it opens; asking in
// every frame would take the focus back from any other control the user clicks.
TextFieldResult text_field(std::string_view id, std::string& value, const TextFieldLook& look = {});

}  // namespace app::ui
