// The body of the window "匯入／新增地址": the import box and its buttons, which set the click
// flags the UI pass carries out right after drawing it. The group picker is shared with the
// phone's import screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "app/import/import_clicks.h"

namespace app {

// ---- What the window decides (pure) ----

// The sample watch list the sample button puts into the box: a watch-group header and two
// well-known public addresses, every line ended by a line feed.
extern const std::string_view SAMPLE_WATCH_LIST;

// The import target as the picker shows it: the current one when a group has that exact name
// or it is "我的錢包", else "我的錢包" (its group was deleted or renamed).
std::string import_target_name(std::string_view current, const std::vector<store::Group>& groups);

// One entry of the group picker.
struct GroupChoice {
    std::string name;
    bool watch = false;
    bool operator==(const GroupChoice&) const = default;
};
// The groups in list order, with "我的錢包" (not a watch group) first when no group has that name.
std::vector<GroupChoice> group_combo_choices(const std::vector<store::Group>& groups);
// "📁 " or "👁 " (watch group), then the name.
std::string group_choice_text(const GroupChoice& choice);

// ---- Drawing ----

void import_window(App& app, ImportClicks& clicks);

// "加入到群組" and the combo box of the import target; first replaces a target that names no
// group (see import_target_name).
void import_group_combo(App& app);

}  // namespace app
