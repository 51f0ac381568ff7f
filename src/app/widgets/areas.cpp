#include "app/widgets/areas.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/widgets/rows.h"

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

unsigned text_key(std::string_view text, unsigned seed) { return ImHashStr(text.data(), text.size(), seed); }

LazyColumn::LazyColumn() {
    const ImRect clip = ImGui::GetCurrentWindowRead()->ClipRect;
    clip_top_ = clip.Min.y;
    clip_bottom_ = clip.Max.y;
}

bool LazyColumn::row(unsigned key, unsigned kind, const std::function<void()>& draw, bool always) {
    // Unmeasured rows outside the view built per frame: enough to measure a usual list at once.
    constexpr int UNMEASURED_PER_FRAME = 64;
    ImGuiStorage* storage = ImGui::GetStateStorage();
    float height = storage->GetFloat(key, 0.0f);
    if (height <= 0 && kind != 0) height = storage->GetFloat(kind, 0.0f);
    const float top = ImGui::GetCursorScreenPos().y + static_cast<float>(passed_);
    const bool measured = height > 0;
    const float guess = measured ? height : last_height_;
    const bool outside = guess > 0 && (top + guess < clip_top_ || top > clip_bottom_);
    if (!always && outside && (measured || unmeasured_built_ >= UNMEASURED_PER_FRAME)) {
        passed_ += static_cast<double>(guess);
        return false;
    }
    if (!measured && outside) ++unmeasured_built_;
    end();
    draw();
    const float drawn = ImGui::GetCursorScreenPos().y - top;
    storage->SetFloat(key, drawn);
    if (kind != 0) storage->SetFloat(kind, drawn);
    last_height_ = drawn;
    return true;
}

void LazyColumn::end() {
    if (passed_ > 0) ui::space(static_cast<float>(passed_));
    passed_ = 0;
}

}  // namespace app::ui
