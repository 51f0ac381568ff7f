/*
 * Reads and nudges the toolkit's internal state in the current context: it closes popups, tells
 * whether a text field has the keyboard, releases it, times the next caret blink and reports
 * frames that still need a successor.
 */
#include "app/draw/toolkit_state.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "app/draw/ui_text.h"

namespace app {

bool close_innermost_popup() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.OpenPopupStack.Size == 0) return false;
    // Closing to the top popup's own level closes that popup alone and leaves the ones beneath
    // open.
    ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
    return true;
}

bool typing_in_text_field(std::string_view title) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.ActiveId == 0 || g.ActiveId != g.InputTextState.ID) return false;
    // Window names are the shown texts, so the title goes through ui_text before comparing; an
    // empty title matches any window.
    return title.empty() || (g.ActiveIdWindow && std::string_view(g.ActiveIdWindow->RootWindow->Name) == ui_text(title));
}

bool leave_text_field() {
    if (!typing_in_text_field()) return false;
    ImGui::ClearActiveID();
    return true;
}

std::optional<std::chrono::duration<double>> next_cursor_blink() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (!g.IO.ConfigInputTextCursorBlink || g.ActiveId == 0 || g.ActiveId != g.InputTextState.ID) return std::nullopt;
    const double anim = g.InputTextState.CursorAnim;
    double in = 0;
    if (anim < 0) {
        in = 0.8 - anim;
    } else {
        // The blink cycle lasts 1.2 seconds and flips at 0.8: at phase 1.0 the next change is 0.2
        // seconds away.
        double phase = std::fmod(anim, 1.2);
        in = phase <= 0.8 ? 0.8 - phase : 1.2 - phase;
    }
    return std::chrono::duration<double>(in + 0.005);  // just past the change
}

bool toolkit_unsettled() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int b = 0; b < IM_ARRAYSIZE(g.IO.MouseDown); ++b)
        if (g.IO.MouseClicked[b] || g.IO.MouseReleased[b]) return true;
    for (const ImGuiWindow* w : g.Windows)
        if (w->Active && w->Hidden && !(w->Flags & ImGuiWindowFlags_ChildWindow)) return true;
    return false;
}

}  // namespace app
