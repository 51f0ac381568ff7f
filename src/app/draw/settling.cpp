#include "app/draw/settling.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <utility>

namespace app::settling {

namespace {
bool asked = false;
std::optional<double> asked_after;
}  // namespace

void ask_frame_after(double seconds) { asked_after = std::min(asked_after.value_or(seconds), seconds); }

std::optional<double> take_frame_after_request() { return std::exchange(asked_after, std::nullopt); }

void ask_another_frame() { asked = true; }

bool take_another_frame_request() {
    const bool was = asked;
    asked = false;
    return was;
}

Layout frame_layout() {
    Layout out;
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    for (const ImGuiWindow* w : g.Windows) {
        if (!w->Active) continue;
        const ImGuiWindowTempData& dc = w->DC;
        // What the content measured this frame is what the window takes in the next one.
        const float measured_x = std::max(dc.CursorMaxPos.x, dc.IdealMaxPos.x) - dc.CursorStartPos.x;
        const float measured_y = std::max(dc.CursorMaxPos.y, dc.IdealMaxPos.y) - dc.CursorStartPos.y;
        // A scroll asked for (a field brought into view) is carried out in the next frame.
        const bool scroll_pending = w->ScrollTarget.x != FLT_MAX || w->ScrollTarget.y != FLT_MAX;
        out.values.insert(out.values.end(),
                          {static_cast<float>(w->ID & 0xffff), static_cast<float>(w->ID >> 16),
                           w->Hidden ? 1.0f : 0.0f, w->Pos.x, w->Pos.y, w->Size.x, w->Size.y, measured_x, measured_y,
                           w->Scroll.x, w->Scroll.y, scroll_pending ? 1.0f : 0.0f});
    }
    return out;
}

}  // namespace app::settling
