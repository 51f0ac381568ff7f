/*
 * Draws the phone's three page tabs as one row of equal buttons. A click writes that tab's number
 * into view.phone_tab, and the tab that was current when the frame began is drawn filled with the
 * accent colour.
 */
#include "app/mobile/bottom_bar.h"

#include <imgui.h>

#include "app/widgets/widgets.h"

namespace mobile {

namespace ui = app::ui;

namespace {

constexpr float TAB_GAP = 4.0f;
constexpr float TAB_HEIGHT = 40.0f;

// The three tab buttons; a click selects its page.
void tab_bar(float width, app::PhoneTab& phone_tab);

}  // namespace

// There are two gaps between three buttons: a 360-point row gives (360 − 8) / 3 ≈ 117.3 points per
// tab.
float tab_width(float width) { return (width - 2 * TAB_GAP) / 3; }

void bottom_bar(app::App& app) { tab_bar(ImGui::GetContentRegionAvail().x, app.view.phone_tab); }

namespace {

void tab_bar(float width, app::PhoneTab& phone_tab) {
    // The tab is copied first, so a click in this frame does not change which of the remaining
    // buttons is drawn as current.
    const app::PhoneTab current = phone_tab;
    const ImVec2 size(tab_width(width), TAB_HEIGHT);
    // The spacing is set to TAB_GAP so SameLine's gap matches tab_width's arithmetic; it is popped
    // after the loop.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(TAB_GAP, ImGui::GetStyle().ItemSpacing.y));
    for (app::PhoneTab tab = 0; tab < 3; ++tab) {
        if (tab > 0) ImGui::SameLine();
        const ui::ButtonLook look =
            tab == current ? ui::ButtonLook{.text = ui::strong(ui::size::SECTION), .ink = zq_theme::ON_ACCENT,
                                            .fill = zq_theme::ACCENT, .min_size = size}
                           : ui::ButtonLook{.text = ui::sized(ui::size::SECTION), .min_size = size};
        if (ui::button(TAB_LABELS[tab], look)) phone_tab = tab;
    }
    ImGui::PopStyleVar();
}

}  // namespace

}  // namespace mobile
