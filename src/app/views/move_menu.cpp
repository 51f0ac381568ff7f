#include "app/views/move_menu.h"

#include <imgui.h>

#include "app/widgets/widgets.h"

namespace app {

namespace {

// The menu's content: one button per other group; a click queues the move of the address at
// `index` and closes the enclosing menu or popup.
void move_to_menu_items(const store::Records& records, const std::string& current_group, Actions& actions, std::size_t index);

}  // namespace

std::vector<MoveTarget> move_targets(const std::vector<store::Group>& groups, std::string_view current_group) {
    std::vector<MoveTarget> out;
    for (const store::Group& g : groups)
        if (g.name != current_group) out.push_back({(g.watch ? "👁 " : "📁 ") + g.name, g.name});
    return out;
}

void move_to_menu(const store::Records& records, std::size_t index, const std::string& current_group, Actions& actions) {
    ui::menu_button("移到…", [&] { move_to_menu_items(records, current_group, actions, index); });
}

namespace {

void move_to_menu_items(const store::Records& records, const std::string& current_group, Actions& actions, std::size_t index) {
    const std::vector<MoveTarget> targets = move_targets(records.groups, current_group);
    for (std::size_t k = 0; k < targets.size(); ++k) {
        ImGui::PushID(static_cast<int>(k));
        const bool clicked = ui::menu_entry(targets[k].text);
        ImGui::PopID();
        if (!clicked) continue;
        actions.push_back(act::MoveAddressToGroup{targets[k].group, index});
        ImGui::CloseCurrentPopup();
    }
}

}  // namespace

}  // namespace app
