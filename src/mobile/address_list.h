// The phone address list (the first tab): the alarm cards, then every group as a framed header
// with its tools, followed unless collapsed by one framed card per address (note, value, short
// address with "複製", coin lines per chain, latest changes, the address's tools); at the end
// "＋ 新群組" and the privacy note. Without addresses and groups: a welcome text instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/state/app_state.h"
#include "app/state/group_rows.h"
#include "app/state/ui_action.h"
#include "base/int128.h"

namespace mobile {

// ---- What the list shows (pure) ----

// A threshold as the group notes write it: whole NT$, halves away from zero, no grouping.
std::string whole_twd(double big);

// "{n} 個地址", and for a watch group the note on what it does with its threshold.
std::string group_count_line(const app::GroupRow& row);

// "{▼|▶} {👁|📁} {name}".
std::string group_title(const app::GroupRow& row, bool open);

// ---- Drawing ----

void address_list(app::App& app, app::Actions& actions);

// The first line of a group header: the title, which collapses and expands the group, and the
// group's total once prices are known.
void group_header(const app::GroupRow& row, bool open, app::App& app);

// The first line of a card: the note and, once prices are known, the address's value.
void address_row(const std::string& note, const std::string& addr, const app::App& app);

// The short address and "複製", which copies the whole address and says so in the status line.
void copy_address_button(const std::string& addr, std::optional<app::Notice>& status);

// One coin line: symbol, amount (or "尚未查詢") and its value when the coin has a price.
void address_detail(const std::string& symbol, std::optional<base::i128> amount, std::uint32_t decimals,
                    const app::App& app);

}  // namespace mobile
