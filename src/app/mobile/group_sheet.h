// The tools of a group on the phone, a wrapping row of small buttons inside its header frame:
// rename, watch group on or off, the watch group's threshold, move up, delete; while a delete of
// this group is pending, its confirmation instead.
#pragma once

#include <cstddef>

#include "app/state/app_state.h"
#include "app/state/group_rows.h"
#include "app/state/ui_action.h"

namespace mobile {

// `count` is the group's number of addresses, `position` its place in the group list from 0.
void group_sheet(app::App& app, const app::GroupRow& row, std::size_t count, app::Actions& actions,
                 std::size_t position);

}  // namespace mobile
