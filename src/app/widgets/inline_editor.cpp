#include "app/widgets/inline_editor.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/widgets/fields.h"

namespace app::ui {

namespace {

// The toolkit keeps a field's caret from its last edit when the same field takes the keyboard
// again; an editor opens with its whole text selected every time, so that typing replaces it.
void select_all_when_activated() {
    if (!ImGui::IsItemActivated()) return;
    ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetItemID());
    if (state) state->SelectAll();
}

}  // namespace

bool inline_editor(std::string_view id, std::string& buffer, std::string_view hint, float width) {
    TextFieldResult r = text_field(id, buffer, {.hint = hint, .width = width, .focus_on_open = true});
    select_all_when_activated();
    return r.committed || enter_pressed();
}

}  // namespace app::ui
