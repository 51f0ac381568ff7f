#include "app/widgets/inline_editor.h"

#include <imgui.h>

#include "app/widgets/fields.h"

namespace app::ui {

bool inline_editor(std::string_view id, std::string& buffer, std::string_view kept, std::string_view hint, float width) {
    TextFieldResult r = text_field(id, buffer, {.hint = hint, .width = width, .focus_on_open = true});
    // The toolkit's Escape restores the text the field had when it took the keyboard, which is a
    // refused text when a refusal gave the keyboard back.
    if (r.committed && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) buffer = kept;
    const bool entered = r.entered || enter_pressed();
    if (entered) focus_again(id);
    return r.committed || entered;
}

}  // namespace app::ui
