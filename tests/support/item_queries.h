// Finding a control by what was drawn before it: the tools of the card whose note, or of the
// group whose name or count line, was drawn just before them.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/view_harness.h"

namespace viewtest {

// The place (for the harness's nth) of the first item `text` drawn after the item `after`; -1
// when none.
inline int nth_after(const ViewHarness& h, std::string_view text, std::string_view after) {
    int nth = 0;
    bool seen = false;
    for (const DrawnItem& item : h.items()) {
        if (item.label == after || item.id == after) seen = true;
        if (item.label != text && item.id != text) continue;
        if (seen) return nth;
        ++nth;
    }
    return -1;
}

// The buttons drawn right after the item `after`, up to the next item of another kind.
inline std::vector<std::string> buttons_after(const ViewHarness& h, std::string_view after) {
    std::vector<std::string> out;
    bool seen = false;
    for (const DrawnItem& item : h.items()) {
        if (!seen) {
            seen = item.label == after || item.id == after;
            continue;
        }
        if (item.kind != app::ui::ItemKind::Button) break;
        out.push_back(item.label);
    }
    return out;
}

inline bool click_after(ViewHarness& h, std::string_view text, std::string_view after) {
    const int nth = nth_after(h, text, after);
    return nth >= 0 && h.click(text, nth);
}

// Scrolls `window` to its end frame by frame (the end moves while rows not drawn before become
// known) until `done`, for at most forty frames. Returns done().
inline bool scroll_to_end_until(ViewHarness& h, ImGuiWindow* window, const std::function<bool()>& done) {
    ImGui::SetCurrentContext(h.context());
    // Rows seen for the first time are measured: the end moves until no row in view changes.
    float end = -1;
    for (int i = 0; i < 40 && (!done() || window->ScrollMax.y != end); ++i) {
        end = window->ScrollMax.y;
        ImGui::SetScrollY(window, window->ScrollMax.y);
        h.frame();
    }
    return done();
}

}  // namespace viewtest
