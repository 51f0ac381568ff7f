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
    // Where the keyboard goes shows too: a field that took it draws its caret and selection, and
    // a field that let it go draws its text without them.
    const ImGuiID focused = g.NavWindow ? g.NavWindow->ID : 0;
    out.values.insert(out.values.end(), {static_cast<float>(g.ActiveId & 0xffff), static_cast<float>(g.ActiveId >> 16),
                                         static_cast<float>(focused & 0xffff), static_cast<float>(focused >> 16)});
    if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) {
        const ImGuiInputTextState& field = g.InputTextState;
        out.values.insert(out.values.end(), {static_cast<float>(field.Stb.cursor), static_cast<float>(field.Stb.select_start),
                                             static_cast<float>(field.Stb.select_end), field.ScrollX});
    }
    // A focus asked for (a field that takes the keyboard when it opens) or an activation queued is
    // carried out in the next frame, which shows it: until then no two frames count as equal.
    const bool focus_pending = g.NavMoveSubmitted || g.NavMoveScoringItems || g.NavNextActivateId != 0 ||
                               g.NavActivateId != 0 || g.NavActivateInputId != 0 || g.NavInitRequest;
    if (focus_pending) out.values.push_back(static_cast<float>(g.FrameCount & 0xffff));
    return out;
}

}  // namespace app::settling
