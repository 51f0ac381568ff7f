#include "zq_theme/menus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <atomic>

#include "zq_theme/theme_file.h"

namespace zq_theme {

namespace {

std::atomic<TextNoter> text_noter{nullptr};

const char* noted(const char* text) {
    if (TextNoter note = text_noter.load(std::memory_order_relaxed)) note(text);
    return text;
}

}  // namespace

void set_text_noter(TextNoter noter) { text_noter.store(noter, std::memory_order_relaxed); }

std::string theme_menu_label(std::uint64_t index, const Theme& theme) {
    return (index == current_index() ? std::string("● ") : std::string("　 ")) + theme.name;
}

bool theme_menu_button(bool& changed) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    if (w && (w->Flags & ImGuiWindowFlags_Popup)) {
        if (!ImGui::BeginMenu(noted("顏色"))) return false;
        theme_menu_items(changed);
        ImGui::EndMenu();
        return true;
    }
    if (ImGui::Button(noted("顏色"))) ImGui::OpenPopup("##zq_theme_menu");
    ImVec2 below(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
    ImVec2 above(ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y);
    // Below the button unless that would leave the screen (the desktop row sits at the bottom).
    float list_h = 4 * ImGui::GetFrameHeightWithSpacing() + 2 * ImGui::GetStyle().WindowPadding.y;
    if (below.y + list_h > ImGui::GetIO().DisplaySize.y) {
        ImGui::SetNextWindowPos(above, ImGuiCond_Appearing, ImVec2(0, 1));
    } else {
        ImGui::SetNextWindowPos(below, ImGuiCond_Appearing);
    }
    if (!ImGui::BeginPopup("##zq_theme_menu")) return false;
    theme_menu_items(changed);
    ImGui::EndPopup();
    return true;
}

void theme_menu_items(bool& changed) {
    // One width for every entry, that of the widest text: a menu takes its width from its
    // entries, so entries that asked for "the menu's width" would shrink it to nothing.
    float widest = 0;
    for (const auto& [index, theme] : theme_choices())
        widest = std::max(widest, ImGui::CalcTextSize(noted(theme_menu_label(index, *theme).c_str())).x);
    const ImVec2 size(widest + 2 * ImGui::GetStyle().FramePadding.x, 0);
    for (const auto& [index, theme] : theme_choices()) {
        std::string label = theme_menu_label(index, *theme);
        if (ImGui::Button(label.c_str(), size)) {
            if (index != current_index()) {
                set_theme(index);
                changed = true;
            }
            ImGui::CloseCurrentPopup();
        }
    }
}

void theme_picker(bool& changed) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(noted("版面顏色"));
    for (const auto& [index, theme] : theme_choices()) {
        ImGui::SameLine();
        bool selected = index == current_index();
        // As tall as the text: the toolkit puts a selectable on the label's text line, so a
        // button-high one would hang below the label.
        ImVec2 size(ImGui::CalcTextSize(noted(theme->name)).x, 0);
        ImGui::PushID(static_cast<int>(index));
        if (ImGui::Selectable(theme->name, selected, 0, size) && !selected) {
            set_theme(index);
            changed = true;
        }
        ImGui::PopID();
    }
}

}  // namespace zq_theme
