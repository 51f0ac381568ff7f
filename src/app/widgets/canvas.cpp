#include "app/widgets/canvas.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/draw/fonts.h"
#include "app/draw/ui_text.h"
#include "app/widgets/item_log.h"

namespace app::ui {

void text_at(ImVec2 anchor, ImVec2 pivot, std::string_view text, TextStyle style, Paint ink) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    std::string shown = ui_text(text);
    TextScope scope(style, ink);
    need_glyphs(text);
    const ImVec2 size = ImGui::CalcTextSize(shown.c_str(), nullptr, true);
    const ImVec2 at(std::floor(anchor.x - size.x * pivot.x), std::floor(anchor.y - size.y * pivot.y));
    window->DrawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, ImGui::GetColorU32(ImGuiCol_Text),
                              shown.data(), shown.data() + shown.size());
    // The toolkit's last item stays the one before (a hover text may follow for it); the log
    // gets this text under its own rectangle.
    if (!item_log()) return;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiLastItemData saved = g.LastItemData;
    g.LastItemData.Rect = ImRect(at, ImVec2(at.x + size.x, at.y + size.y));
    g.LastItemData.InFlags = 0;
    record_item(ItemKind::Text, text);
    g.LastItemData = saved;
}

void spinner(float size) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bb(pos, ImVec2(pos.x + size, pos.y + size));
    ImGui::ItemSize(bb);
    if (!ImGui::ItemAdd(bb, 0)) return;
    const float radius = size * 0.3f;
    const ImVec2 centre(pos.x + size / 2, pos.y + size / 2);
    // Three quarters of a circle whose gap goes round once a second.
    constexpr float TAU = 6.2831853f;
    const float start = static_cast<float>(std::fmod(ImGui::GetTime(), 1.0)) * TAU;
    window->DrawList->PathClear();
    window->DrawList->PathArcTo(centre, radius, start, start + TAU * 0.75f, 24);
    window->DrawList->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, std::max(2.0f, size * 0.1f));
}

}  // namespace app::ui
