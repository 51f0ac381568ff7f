// The address card of the desktop group list: its top row (label, tools, NT$ value), its address
// row (the address and "複製") and its holdings grid (per chain and coin: amount, value, latest
// change, and the last query's failure). The group list draws the frame around them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "app/state/card_model.h"
#include "app/state/group_rows.h"
#include "app/state/ui_action.h"
#include "app/widgets/grid.h"

namespace app {

// The top row: the label (or its editor) and, from the right, the tools or the removal
// confirmation, then the NT$ value once prices are known.
void address_card_header(App& app, std::size_t index, Actions& actions, const CardModel& card, bool cold,
                         bool can_move_up, const GroupRow& row);

// The address row: the address as `shown` (the whole address when empty) and "複製", which puts
// the whole address on the clipboard and says so in the status line.
void copy_address_button(const std::string& addr, std::optional<Notice>& status, std::string_view shown = {});

// Adds the holdings rows to the card's grid; the chain names open the block explorer.
void address_card_body(const CardModel& card, std::string_view addr, ui::Grid& grid);

}  // namespace app
