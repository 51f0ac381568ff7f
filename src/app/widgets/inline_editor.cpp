#include "app/widgets/inline_editor.h"

#include <imgui.h>

#include "app/widgets/fields.h"

namespace app::ui {

bool inline_editor(std::string_view id, std::string& buffer, std::string_view hint, float width) {
    TextFieldResult r = text_field(id, buffer, {.hint = hint, .width = width, .focus_on_open = true});
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    return r.committed || enter;
}

}  // namespace app::ui
