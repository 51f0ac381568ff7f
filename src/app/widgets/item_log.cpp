/*
 * Keeps the log pointer that set_item_log installs and, while one is set, appends the toolkit's
 * last item: its full id, its label cut at "##" (else the hint), its rectangle, and whether it is
 * enabled and visible.
 */
#include "app/widgets/item_log.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace app::ui {

namespace {
ItemLog* g_log = nullptr;
}

void set_item_log(ItemLog* log) { g_log = log; }
ItemLog* item_log() { return g_log; }

void record_item(ItemKind kind, std::string_view text, bool on, std::string_view hint) {
    if (!g_log) return;
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    DrawnItem item;
    item.kind = kind;
    item.id = std::string(text);
    // Without "##", find yields npos and substr keeps the whole text.
    item.label = std::string(text.substr(0, text.find("##")));
    if (item.label.empty()) item.label = std::string(hint);
    ImRect r = g.LastItemData.Rect;
    item.x0 = r.Min.x;
    item.y0 = r.Min.y;
    item.x1 = r.Max.x;
    item.y1 = r.Max.y;
    item.enabled = (g.LastItemData.InFlags & ImGuiItemFlags_Disabled) == 0;
    item.visible = ImGui::IsItemVisible();
    item.on = on;
    g_log->items.push_back(std::move(item));
}

}  // namespace app::ui
