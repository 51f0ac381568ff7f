#include "app/widgets/inline_editor.h"

#include <imgui.h>

#include "app/widgets/fields.h"

namespace app::ui {

bool inline_editor(std::string_view id, std::string& buffer, std::string_view hint, float width) {
    TextFieldResult r = text_field(id, buffer, {.hint = hint, .width = width, .focus_on_open = true});
    return r.committed || enter_pressed();
}

}  // namespace app::ui
