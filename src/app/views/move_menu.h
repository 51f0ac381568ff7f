// "移到…": the menu that moves an address into another group, on the desktop address card and in
// the phone address sheet.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/ui_action.h"
#include "store/records.h"

namespace app {

// One entry of the menu: its text ("📁 " or "👁 " and the name) and the group it moves to.
struct MoveTarget {
    std::string text;
    std::string group;
    bool operator==(const MoveTarget&) const = default;
};

// Every group but the one named exactly `current_group`, in list order.
std::vector<MoveTarget> move_targets(const std::vector<store::Group>& groups, std::string_view current_group);

// The menu button; its menu holds one button per other group, and a click queues the move of the
// address at `index` and closes the enclosing menu or popup.
void move_to_menu(const store::Records& records, std::size_t index, const std::string& current_group, Actions& actions);

}  // namespace app
