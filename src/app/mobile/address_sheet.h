// The tools of an address on the phone, a row of small buttons at the bottom of its card: label,
// cold wallet, move up, move to another group, remove; while its removal is pending, the
// confirmation instead.
#pragma once

#include <cstddef>

#include "app/state/app_state.h"
#include "app/state/group_rows.h"
#include "app/state/ui_action.h"

namespace mobile {

// `index` is the address's place in App::records.addresses, `row` its group; `not_first` is true for
// every card of the group but the first.
void address_sheet(app::App& app, std::size_t index, app::Actions& actions, const app::GroupRow& row, bool cold,
                   bool not_first);

}  // namespace mobile
