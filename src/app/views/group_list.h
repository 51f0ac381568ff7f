// The desktop group list: every group in its stored order, each a framed header row (collapse
// toggle, name or its editor, address count, group tools, NT$ total) followed, while expanded, by
// an address card per entry of the group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/group_rows.h"
#include "app/state/ui_action.h"
#include "app/widgets/areas.h"

namespace app {

// The scroll area's body: all groups.
void group_list(App& app, Actions& actions, const LatestEvents& latest);

// What follows a card's count of the zero balances it leaves out.
inline constexpr std::string_view SHOW_ZERO_HINT = "（勾「顯示 0 餘額」可看）";

// ---- The rows of a group list, desktop or phone ----

// Each group's header, then, while it is open, its empty-group hint or its cards; `member` is a
// card's position in the group's indices.
struct GroupListRow {
    enum class Kind { Header, Hint, Card } kind = Kind::Header;
    std::size_t group = 0;
    std::size_t member = 0;
};
std::uint64_t group_list_payload(GroupListRow row);
GroupListRow group_list_row(std::uint64_t payload);

// The list's layout number: it changes with the group rows and the collapsed groups.
std::uint64_t group_list_layout(const App& app);
// How the rows described before follow a removal (ListFigures::last_removal), for rows described
// with `group_gap`; none when the rows must be described anew.
std::optional<ui::LazyList::Removal> group_list_removal(const App& app, float group_gap);
// Describes the rows, with `group_gap` below each group.
void describe_group_list(ui::LazyList& list, const App& app, float group_gap);
// Has the cards of the addresses in App::changed_cards (every row, when App::all_cards_changed)
// measured again.
void outdate_changed_cards(ui::LazyList& list, const App& app);
// The group the user has just made or renamed (App's reveal_group), brought into view: asked of
// the list before it draws, and forgotten once the list has shown it, or when the group is gone.
void reveal_asked_group(ui::LazyList& list, App& app, const std::vector<GroupRow>& rows);
void forget_revealed_group(const ui::LazyList& list, App& app);
// The rows built in every frame: the header being renamed and the card whose label is edited,
// so that their fields see the focus go.
std::vector<std::uint64_t> group_list_always(const App& app);

}  // namespace app
