#include "app/widgets/modal_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/widgets/rows.h"
#include "app/widgets/text.h"
#include "zq_theme/apply.h"

namespace app::ui {

namespace {

// Space kept free between the window and the screen's edges.
constexpr float SCREEN_MARGIN = 12.0f;

// The same shade over every theme: dark and light pages both recede under it.
constexpr zq_theme::Rgba DIM{0, 0, 0, 96};

constexpr ImGuiWindowFlags FIXED = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

}  // namespace

void modal_window(std::string_view title, float width, const std::function<void()>& body) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();

    // The dimmed layer: a window of its own over the whole screen, so the pointer reaches
    // nothing beneath it; it never takes the focus, which stays with the window's field.
    ImGui::SetNextWindowPos(vp->WorkPos);
    ImGui::SetNextWindowSize(vp->WorkSize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, zq_theme::to_imvec4(DIM));
    ImGui::Begin("##modal_dim", nullptr,
                 FIXED | ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();

    const std::string shown = "##modal:" + std::string(title);
    const float w = std::min(width, vp->WorkSize.x - 2 * SCREEN_MARGIN);
    ImGui::SetNextWindowPos(vp->GetWorkCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0), ImVec2(w, vp->WorkSize.y - 2 * SCREEN_MARGIN));
    if (ImGui::Begin(shown.c_str(), nullptr, FIXED | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        // The title heads the body: a title bar would cut a long one off.
        wrapped(title, strong(size::TITLE), zq_theme::ACCENT);
        space(4);
        body();
    }
    ImGui::End();
}

}  // namespace app::ui
