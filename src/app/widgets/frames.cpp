#include "app/widgets/frames.h"

#include <imgui_internal.h>

#include <algorithm>
#include <deque>
#include <string>

#include "app/draw/ui_text.h"
#include "app/widgets/item_log.h"

namespace app::ui {

namespace {

// The frame's fill is drawn after its content is laid out, on a draw channel below it. Frames
// may nest, each on a splitter of its own; the splitters are kept for reuse between frames.
std::deque<ImDrawListSplitter> splitters;
std::size_t depth = 0;

// Lays out and draws the frame with its content; the cursor is left at the frame's corner.
ImRect draw_frame(const FrameLook& look, const std::function<void()>& body) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* draw_list = window->DrawList;
    const ImVec2 start = window->DC.CursorPos;
    const Margin& m = look.margin;
    const float width = std::max(ImGui::GetContentRegionAvail().x, m.left + m.right + 1.0f);
    if (splitters.size() <= depth) splitters.emplace_back();
    ImDrawListSplitter& split = splitters[depth++];
    split.Split(draw_list, 2);
    split.SetCurrentChannel(draw_list, 1);

    // The content's right edge moves in by the margin for the toolkit's width queries.
    const float saved_work = window->WorkRect.Max.x, saved_content = window->ContentRegionRect.Max.x;
    window->WorkRect.Max.x = window->ContentRegionRect.Max.x = start.x + width - m.right;
    ImGui::SetCursorScreenPos(ImVec2(start.x + m.left, start.y + m.top));
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    window->WorkRect.Max.x = saved_work;
    window->ContentRegionRect.Max.x = saved_content;
    const ImRect rect(start, ImVec2(start.x + width, ImGui::GetItemRectMax().y + m.bottom));

    split.SetCurrentChannel(draw_list, 0);
    if (!look.fill.is_default()) draw_list->AddRectFilled(rect.Min, rect.Max, look.fill.u32(), look.radius);
    if (look.stroke_width > 0 && !look.stroke.is_default())
        draw_list->AddRect(rect.Min, rect.Max, look.stroke.u32(), look.radius, 0, look.stroke_width);
    split.Merge(draw_list);
    --depth;
    ImGui::SetCursorScreenPos(start);
    return rect;
}

}  // namespace

void card(const FrameLook& look, const std::function<void()>& body) {
    if (ImGui::GetCurrentWindowRead()->SkipItems) return;
    ImRect rect = draw_frame(look, body);
    ImGui::ItemSize(rect.GetSize());
    ImGui::ItemAdd(rect, 0);
}

bool clickable_card(std::string_view id, const FrameLook& look, const std::function<void()>& body) {
    if (ImGui::GetCurrentWindowRead()->SkipItems) return false;
    ImRect rect = draw_frame(look, body);
    std::string shown = ui_text(id);
    bool clicked = ImGui::InvisibleButton(shown.c_str(), rect.GetSize());
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    record_item(ItemKind::Card, id);
    return clicked;
}

}  // namespace app::ui
