#include "app/widgets/scroll_area.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/shell/ui_text.h"

namespace app::ui {

void scroll_area(std::string_view id, float max_height, const std::function<void()>& body) {
    if (ImGui::GetCurrentWindowRead()->SkipItems) return;
    const std::string shown = ui_text(id);
    // A child window needs its height before its content is laid out: the content's height of
    // the previous frame is kept in the toolkit's memory (the bound until it is known).
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID((shown + "#content_height").c_str());
    const float height = std::min(memory->GetFloat(key, max_height), max_height);
    if (ImGui::BeginChild(shown.c_str(), ImVec2(0, std::max(height, 1.0f)), false)) {
        body();
        const ImGuiWindow* area = ImGui::GetCurrentWindowRead();
        const float content = area->DC.CursorMaxPos.y - area->DC.CursorStartPos.y;
        ImGui::EndChild();
        memory->SetFloat(key, std::max(content, 1.0f));
        return;
    }
    ImGui::EndChild();
}

}  // namespace app::ui
