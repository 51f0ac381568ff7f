// A multi-line text field whose long lines wrap, their continuations set in, so that every line
// reads to its end in the box and what is seen is what is edited: a tap puts the caret on the
// character tapped (past a line's end: at that end), a drag selects, the usual keys move and
// edit, Ctrl+Z takes edits back. Leaving it (a tap elsewhere, Escape) keeps the text and drops
// the selection. Only the lines in sight are drawn, and an edit lays out again only the lines it
// touched: a box holding tens of thousands of lines costs per frame what a few lines do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/widgets/frames.h"
#include "app/widgets/text.h"

namespace app::ui {

struct TextBoxLook {
    FrameLook frame{};         // fill, stroke, corner radius; its margin pads the text
    TextStyle text{};          // the text's size and face
    Paint ink{};               // the text's colour
    std::string_view empty{};  // shown in place of an empty text, and of a blank one while not typed in
    Paint empty_ink{};
    float min_height = 0;    // the content area's least height
    float max_height = 260;  // its greatest; a longer text scrolls in the box
    std::size_t max_paste = 0;  // a paste of more bytes is refused (0: none is)
};

struct TextBoxResult {
    bool edited = false;         // typing changed the text in this frame
    bool paste_refused = false;  // a paste was larger than max_paste; the text is unchanged
};

// `id` names the box; `focus` puts the keyboard into it, the caret at the end of the text.
TextBoxResult text_box(std::string_view id, std::string& value, const TextBoxLook& look, bool focus = false);

}  // namespace app::ui
