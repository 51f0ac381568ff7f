// The address card of the desktop group list: its top row (note, tools, NT$ value), its address
// row (the address and "複製") and its holdings grid (per chain and coin: amount, value, latest
// change, and the last query's failure). The group list draws the frame around them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/group_rows.h"
#include "app/state/ui_action.h"
#include "app/widgets/grid.h"
#include "chains/chain.h"
#include "store/records.h"

namespace app {

// ---- What the card shows (pure) ----

// One row of the holdings grid: a coin of one chain, or the failure of the chain's last query.
struct HoldingRow {
    chains::Chain chain = chains::Chain::Btc;
    bool error_row = false;
    bool chain_name = false;            // the chain's name stands in the first cell
    std::string symbol;
    std::optional<std::string> amount;  // with any unconfirmed part; none: not queried yet
    std::string value;                  // NT$ text; empty without a balance or a price
    std::string change;                 // the latest change; empty without one
    int change_slot = 0;
    std::string error;                  // error row: "這次查詢失敗：…"
    bool operator==(const HoldingRow&) const = default;
};

// The grid's rows for the address on each of its chains, in order; `hidden` counts the known
// zero balances left out while "show_zero" is off.
std::vector<HoldingRow> holding_rows(std::span<const chains::Chain> chain_list, const App& app, std::string_view addr,
                                     std::size_t& hidden, const LatestEvents& latest);

// "最近變動 +1.5　2024-05-01 12:00" (with "　⚠ 疑似粉塵" for dust) and its palette slot.
struct ChangeText {
    std::string text;
    int slot = 0;
    bool operator==(const ChangeText&) const = default;
};
ChangeText latest_change_text(const store::ChangeEvent& event);

// ---- Drawing ----

// The top row: the note (or its editor) and, from the right, the tools or the removal
// confirmation, then the NT$ value once prices are known.
void address_card_header(App& app, std::size_t index, Actions& actions, const std::string& label,
                         const std::string& addr, bool cold, bool can_move_up, const GroupRow& row);

// The address row: the address as `shown` (the whole address when empty) and "複製", which puts
// the whole address on the clipboard and says so in the status line.
void copy_address_button(const std::string& addr, std::optional<Notice>& status, std::string_view shown = {});

// Adds the holdings rows to the card's grid; the chain names open the block explorer.
void address_card_body(std::span<const chains::Chain> chain_list, const App& app, std::string_view addr,
                       std::size_t& hidden, const LatestEvents& latest, ui::Grid& grid);

}  // namespace app
