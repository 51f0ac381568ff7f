#include "app/widgets/fixed_width.h"

#include <imgui_internal.h>

#include <algorithm>

namespace app::ui {

void fixed_width(float width, const std::function<void()>& body) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const float left = window->DC.CursorPos.x;
    // The toolkit's width queries read the content's right edge from these two.
    const float saved_work = window->WorkRect.Max.x, saved_content = window->ContentRegionRect.Max.x;
    window->WorkRect.Max.x = window->ContentRegionRect.Max.x = left + width;
    ImGui::BeginGroup();
    body();
    // Neither narrower nor wider, whatever the content measured.
    window->DC.CursorMaxPos.x = left + width;
    ImGui::EndGroup();
    window->WorkRect.Max.x = saved_work;
    window->ContentRegionRect.Max.x = saved_content;
}

}  // namespace app::ui
