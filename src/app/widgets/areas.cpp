#include "app/widgets/areas.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

namespace app::ui {

void content_width(float width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, window->DC.CursorPos.x + width);
}

void fitted_scroll_area(std::string_view id, float max_height, const std::function<void()>& body) {
    const std::string name(id);
    // The content's height is known only once it is drawn: the area takes last frame's.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID((name + "/content height").c_str());
    const float height = std::clamp(storage->GetFloat(key, max_height), 1.0f, std::max(max_height, 1.0f));
    if (ImGui::BeginChild(name.c_str(), ImVec2(0, height))) {
        body();
        const ImGuiWindow* area = ImGui::GetCurrentWindow();
        storage->SetFloat(key, area->DC.CursorMaxPos.y - area->DC.CursorStartPos.y);
    }
    ImGui::EndChild();
}

}  // namespace app::ui
