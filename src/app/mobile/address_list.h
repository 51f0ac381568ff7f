// The phone address list (the first tab): the alarm cards, then every group as a framed header
// with its tools, followed unless collapsed by one framed card per address (label, value, short
// address with "複製", coin lines per chain, latest changes, the address's tools); at the end
// "＋ 新群組" and the privacy note. Without addresses and groups: a welcome text instead.
#pragma once

#include <string>

#include "app/state/app_state.h"
#include "app/state/group_rows.h"
#include "app/state/ui_action.h"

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

}  // namespace mobile
