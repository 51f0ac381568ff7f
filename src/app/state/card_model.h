// What an address card and a group header show, worked out once from the application state for
// both layouts: the card's label, value, holdings rows with their texts and colours, and the count
// of zero balances left out; a group's name, address count and total. The desktop group list and
// the phone address list only draw it, each in its own fonts and arrangement.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/group_rows.h"
#include "chains/chain.h"
#include "store/records.h"
#include "zq_theme/palette.h"

namespace app {

// A text with the palette slot it is drawn in.
struct SlotText {
    std::string text;
    int slot = zq_theme::TEXT;
    bool operator==(const SlotText&) const = default;
};

// One row of an address's holdings: a coin of one chain, or the failure of the chain's last query.
struct HoldingRow {
    chains::Chain chain = chains::Chain::Btc;
    bool error_row = false;
    bool chain_name = false;  // the first row of its chain: the desktop names the chain there
    std::string symbol;
    bool queried = false;     // the amount is known
    std::string amount;       // the amount, or the "not queried yet" text before the first answer
    std::string unconfirmed;  // the unconfirmed part, in brackets, after a known amount; empty without one
    std::string value;        // NT$ text; empty without a balance or a price
    SlotText change;          // the latest change and its colour; empty without one
    std::string error;        // error row: the failure with its reason
    bool operator==(const HoldingRow&) const = default;
};

// One address card. The rows stand in the order of the chains: each chain's coins, then the
// failure of its last query.
struct CardModel {
    SlotText label;                         // the label, or the "no label" text in the weak colour
    std::optional<std::string> value;       // the address's NT$ value once prices are known
    std::vector<chains::Chain> chain_list;  // the chains the address is valid on, in order
    std::vector<HoldingRow> rows;
    std::size_t hidden = 0;                 // known zero balances left out while "show_zero" is off
    std::string hidden_text;                // how many zero balances are left out; empty when none are
};
CardModel card_model(const App& app, const store::AddressEntry& entry, const LatestEvents& latest);

// "另有 {n} 項餘額為 0": the zero balances a card leaves out.
std::string hidden_rows_text(std::size_t hidden);
// The row of a chain whose last query failed, with the reason.
std::string failed_query_text(std::string_view reason);

// ---- Group headers ----

// "👁 {name}" for a watch group, "📁 {name}" otherwise.
std::string group_name_text(const GroupRow& row);

// "{n} 個地址".
std::string address_count_text(std::size_t count);

// The NT$ total of the group's entries once prices are known.
std::optional<std::string> group_total_text(const App& app, const GroupRow& row);

}  // namespace app
