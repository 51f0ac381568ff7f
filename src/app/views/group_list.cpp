/*
 * Draws the address groups page as one lazy list in which each group is a header row followed,
 * when expanded, by either an empty-group hint or one card per address. Every row is named by a
 * 64-bit payload that packs its kind, its group's place and its member's place; group_list_payload
 * and group_list_row convert both ways. group_list keys the list by a hash of the rows version and
 * the collapsed set, describes rows only when the list asks, marks changed cards for measuring
 * again, asks for a requested group to be scrolled into view, and draws only the visible rows plus
 * those that must always be built. When the last change only removed rows, group_list_removal maps
 * old payloads to new ones so that measured heights survive. Most clicks only push onto `actions`;
 * the threshold drag writes the group's value in place and queues a save.
 */
#include "app/views/group_list.h"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/card_model.h"
#include "app/state/valuation.h"
#include "app/views/address_card.h"
#include "app/widgets/widgets.h"

namespace app {

namespace {

// One hover text serves the watch button in both states, so it also says that a second press turns
// the group back into a normal one.
constexpr const char* WATCH_HOVER =
    "觀察組＝別人的地址（鯨魚、遠古地址、交易所錢包）：\n不算進我的總資產、不做粉塵與可疑交易檢查，\n"
    "只在變動超過門檻時通知。再按一次改回一般群組";
constexpr const char* WATCH_COUNT_HOVER = "觀察組：不算進我的總資產，只在變動超過大額門檻時通知";
constexpr const char* EMPTY_GROUP_HINT =
    "\u3000這一組還沒有地址：按「＋ 匯入／新增地址」，在匯入視窗選這一組；或在其他地址卡片上「移到」這一組";

// Passed as the drag speed to ui::drag_number for the threshold, whose range runs up to
// store::GROUP_BIG_MAX.
constexpr float BIG_DRAG_SPEED = 10000.0f;
// Space after a group's last row. describe_group_list and the kept rows of group_list_removal must
// use the same value, or kept heights would not match the described layout.
constexpr float GROUP_GAP = 6;

const ui::FrameLook HEADER_LOOK{.fill = zq_theme::PAGE_BG, .stroke_width = 1, .stroke = zq_theme::ACCENT,
                                .margin = {8, 8, 5, 5}, .radius = 6};
// Watch groups' headers take the fill of suspicious rows.
const ui::FrameLook WATCH_HEADER_LOOK{.fill = zq_theme::WIDGET_BG, .stroke_width = 1, .stroke = zq_theme::ACCENT,
                                      .margin = {8, 8, 5, 5}, .radius = 6};
const ui::FrameLook CARD_LOOK{.fill = zq_theme::RAISED_BG, .stroke_width = 1, .stroke = zq_theme::BORDER,
                              .margin = ui::margin_all(12), .radius = 8};

// Pairs a measured size with its draw callback; the callbacks run later, inside ui::header_row or
// ui::kept_together, so whatever they capture by reference must outlive that call.
ui::RowItem item(ImVec2 size, std::function<void()> draw) { return ui::RowItem{size, std::move(draw)}; }

// Linear search that returns the first group with this name, or null when there is none; the
// pointer points into records.groups.
store::Group* first_group(store::Records& records, const std::string& name) {
    for (store::Group& g : records.groups)
        if (g.name == name) return &g;
    return nullptr;
}

// The tools at the right end of the header, from the right: the delete confirmation, or the
// group's tools, its threshold and its total.
std::vector<ui::RowItem> header_tools(App& app, const GroupRow& row, Actions& actions, std::size_t count,
                                      std::size_t position) {
    std::vector<ui::RowItem> right;
    // While this group's delete is armed, the confirmation pair replaces every other tool. With
    // count 3 its text reads "確定刪除（連同 3 個地址）".
    if (app.view.pending_group_delete == row.name) {
        std::string confirm = count > 0 ? "確定刪除（連同 " + std::to_string(count) + " 個地址）" : "確定刪除";
        // confirm is captured by value because it is a local that the callback outlives.
        right.push_back(item(ui::confirm_pair_size(confirm), [&app, &actions, &row, confirm] {
            if (ui::confirm_pair(app.view.pending_group_delete, confirm)) actions.push_back(act::DeleteGroup{row.name});
        }));
        return right;
    }
    const ui::ButtonLook small{.small = true};
    // The arm button is given pending_group_delete and the group's name; once that field holds the
    // name, the branch above shows the confirmation instead.
    right.push_back(item(ui::button_size("🗑", small), [&app, &row] {
        ui::arm_button("🗑", "刪除這一組（裡面的地址一起從清單移除，不影響鏈上的錢）", app.view.pending_group_delete, row.name);
    }));
    // The first group (position 0) has nothing above it, so it gets no up button.
    if (position > 0)
        right.push_back(item(ui::button_size("⬆", small), [&actions, &row] {
            if (ui::small_button("⬆", "群組往上移")) actions.push_back(act::MoveGroupUp{row.name});
        }));
    right.push_back(item(ui::button_size("✏", small), [&actions, &row] {
        if (ui::small_button("✏", "改群組名稱")) actions.push_back(act::BeginGroupRename{row.name});
    }));
    const char* watch_text = row.watch ? "👁 觀察組" : "👁 設為觀察組";
    const ui::ButtonLook watch_look = row.watch
        ? ui::ButtonLook{.text = ui::strong(), .ink = zq_theme::ACCENT, .small = true, .hover = WATCH_HOVER}
        : ui::ButtonLook{.ink = zq_theme::WEAK_TEXT, .small = true, .hover = WATCH_HOVER};
    // The text and the look are captured by value for the same reason as confirm.
    right.push_back(item(ui::button_size(watch_text, watch_look), [&actions, &row, watch_text, watch_look] {
        if (ui::button(watch_text, watch_look)) actions.push_back(act::ToggleWatchGroup{row.name});
    }));
    if (row.watch) {
        // The row's own group: rows stand in the order of the groups.
        store::Group* group = position < app.records.groups.size() && app.records.groups[position].name == row.name
            ? &app.records.groups[position]
            : first_group(app.records, row.name);
        // The threshold and its caption stay together when the tools take several lines.
        std::vector<ui::RowItem> threshold{item(ui::text_size("大額門檻"), [] {
            ui::label("大額門檻", zq_theme::WEAK_TEXT);
            ui::hover_text("觀察地址的變動換算台幣超過這個才記錄、通知");
        })};
        if (group) {
            const ui::DragLook look{.prefix = "NT$ "};
            // The drag edits group->big directly; a change queues SaveGroups and drops any
            // standing refusal, while a refusal from the drag replaces the status line.
            threshold.push_back(item(ui::drag_size(store::GROUP_BIG_MAX, look), [&app, &actions, group, look] {
                const ui::DragResult r = ui::drag_number("##big", group->big, 0, store::GROUP_BIG_MAX, BIG_DRAG_SPEED, look);
                if (r) {
                    actions.push_back(act::SaveGroups{});
                    drop_refusal(app.view.status);
                }
                if (!r.refusal.empty()) app.view.status = make_refusal(r.refusal);
            }));
        }
        right.push_back(ui::kept_together(std::move(threshold)));
    }
    // The total shows only when group_total_text returns one, and it is captured by value for the
    // later draw.
    if (std::optional<std::string> total = group_total_text(app, row)) {
        const ui::TextStyle style = ui::strong(ui::size::EMPHASIS);
        right.push_back(item(ui::text_size(*total, style),
                             [total = *total, style] { ui::label(total, style, zq_theme::ACCENT); }));
    }
    return right;
}

void address_card(App& app, Actions& actions, const LatestEvents& latest, const GroupRow& row, std::size_t index,
                  bool can_move_up) {
    // A copy of the entry is drawn, not a reference into records.addresses.
    const store::AddressEntry entry = app.records.addresses[index];
    const CardModel card = card_model(app, entry, latest);

    ui::card(CARD_LOOK, [&] {
        address_card_header(app, index, actions, card, entry.cold, can_move_up, row);
        copy_address_button(entry.addr, app.view.status);
        ui::space(4);
        ui::Grid grid(ImVec2(18, 4));
        address_card_body(card, entry.addr, grid);
        // The grid id carries the address index, so each card's grid keeps its own id.
        grid.draw("g" + std::to_string(index));
        if (!card.hidden_text.empty())
            ui::label(card.hidden_text + std::string(SHOW_ZERO_HINT), ui::sized(ui::size::NOTE), zq_theme::WEAK_TEXT);
    });
}

// One group's header row. `count` is the length of the row's indices; `position` its place in
// the list, from 0.
void group_header(bool expanded, App& app, const GroupRow& row, Actions& actions, std::size_t count,
                  std::size_t position) {
    std::vector<ui::RowItem> left;
    const char* toggle = expanded ? "▼" : "▶";
    // SetGroupCollapsed receives `expanded`, so pressing the toggle on an open group collapses it,
    // and pressing it on a closed one opens it.
    left.push_back(item(ui::button_size(toggle, {.small = true}), [&actions, &row, expanded, toggle] {
        if (ui::small_button(toggle, expanded ? "收起這一組" : "展開這一組"))
            actions.push_back(act::SetGroupCollapsed{row.name, expanded});
    }));

    // The rename editor shows only on the group named first in group_rename; its text is edited in
    // the second member.
    bool renaming = app.view.group_rename && app.view.group_rename->first == row.name;
    if (renaming) {
        left.push_back(item(ImVec2(220, ImGui::GetFrameHeight()), [&app, &actions] {
            if (ui::inline_editor("##group_name", app.view.group_rename->second, app.view.group_rename->first, "群組名稱",
                                  220))
                actions.push_back(act::CommitGroupRename{});
        }));
    } else {
        std::string name = group_name_text(row);
        std::string members = address_count_text(count);
        const ui::TextStyle name_style = ui::strong(ui::size::HEADER), count_style = ui::sized(ui::size::HINT);
        left.push_back(ui::fitted_item(name, name_style, zq_theme::ACCENT));
        ui::RowItem count_item = ui::fitted_item(members, count_style, zq_theme::WEAK_TEXT);
        // On a watch group the count label gets a hover explaining the watch rules, so its fitted
        // draw is replaced and its fit cleared.
        if (row.watch) {
            count_item.draw = [members, count_style] {
                ui::label(members, count_style, zq_theme::WEAK_TEXT);
                ui::hover_text(WATCH_COUNT_HOVER);
            };
            count_item.fit = {};
        }
        left.push_back(std::move(count_item));
    }

    std::vector<ui::RowItem> right = header_tools(app, row, actions, count, position);
    ui::header_row(left, right);
}

}  // namespace

void group_list(App& app, Actions& actions, const LatestEvents& latest) {
    const std::vector<GroupRow>& rows = group_rows(app);
    // Headers, cards and hints outside the visible part of the list are not built (a list of a
    // million groups shows a few). A row never seen takes the height of the first of its kind
    // drawn. The header being renamed and the card whose label is being edited are always built,
    // so that their fields see the focus go and commit. Rows measured before the content changed
    // are measured again.
    const std::optional<ui::LazyList::Removal> removal = group_list_removal(app, GROUP_GAP);
    // The list keeps heights per content_version and is given the removal mapping, or null when
    // the last change was not a pure removal.
    ui::LazyList list("##groups", group_list_layout(app), app.content_version, ui::LazyList::Order::AsDescribed,
                      removal ? &*removal : nullptr);
    // Rows are described only when the list asks, that is when its layout key changed and no
    // removal mapping applied.
    if (list.describing()) describe_group_list(list, app, GROUP_GAP);
    outdate_changed_cards(list, app);
    reveal_asked_group(list, app, rows);
    list.draw(
        [&](std::uint64_t payload) {
            // rows[r.group] is valid only while the payloads were built from the same group_rows
            // that `rows` holds; the layout key changes whenever either changes.
            const GroupListRow r = group_list_row(payload);
            const GroupRow& row = rows[r.group];
            switch (r.kind) {
                case GroupListRow::Kind::Header: {
                    const bool expanded = !app.view.collapsed_groups.contains(row.name);
                    ui::card(row.watch ? WATCH_HEADER_LOOK : HEADER_LOOK,
                             [&] { group_header(expanded, app, row, actions, row.indices.size(), r.group); });
                    ui::space(6);
                    break;
                }
                case GroupListRow::Kind::Hint:
                    ui::wrapped(EMPTY_GROUP_HINT, ui::sized(ui::size::HINT), zq_theme::WEAK_TEXT);
                    break;
                case GroupListRow::Kind::Card:
                    // r.member > 0: the first card of a group cannot move up.
                    address_card(app, actions, latest, row, row.indices[r.member], r.member > 0);
                    ui::space(8);
                    break;
            }
        },
        group_list_always(app));
    // Called after draw, so revealed() reflects whether this frame showed the asked group.
    forget_revealed_group(list, app);
}

void reveal_asked_group(ui::LazyList& list, App& app, const std::vector<GroupRow>& rows) {
    // The asked group's header and its last shown row span the range handed to reveal. For an open
    // group with 4 cards at place 2, that range runs from Header(2,0) to Card(2,3).
    if (!app.view.reveal_group) return;
    const std::string& name = *app.view.reveal_group;
    for (std::size_t p = 0; p < rows.size(); ++p) {
        if (rows[p].name != name) continue;
        // Its header, and its cards or its empty group's hint when it is expanded.
        const std::uint64_t header = group_list_payload({GroupListRow::Kind::Header, p, 0});
        std::uint64_t last = header;
        if (!app.view.collapsed_groups.contains(name))
            last = rows[p].indices.empty() ? group_list_payload({GroupListRow::Kind::Hint, p, 0})
                                           : group_list_payload({GroupListRow::Kind::Card, p, rows[p].indices.size() - 1});
        list.reveal(header, last);
        return;
    }
    // No group bears the asked name any more, so the request is dropped.
    app.view.reveal_group.reset();
}

void forget_revealed_group(const ui::LazyList& list, App& app) {
    // Kept until the group is seen: its rows may first be measured in the frame that shows them.
    if (app.view.reveal_group && list.revealed()) app.view.reveal_group.reset();
}

std::uint64_t group_list_payload(GroupListRow row) {
    // The kind goes in the top 2 bits, the group's place in bits 32–61 and the member in the low
    // 32. For example group 3, member 5 gives 0x0000000300000005 with the kind's bits above.
    return static_cast<std::uint64_t>(row.kind) << 62 | static_cast<std::uint64_t>(row.group) << 32 |
           static_cast<std::uint64_t>(row.member & 0xffffffffu);
}

GroupListRow group_list_row(std::uint64_t payload) {
    // The 0x3fffffff mask keeps the kind's two bits out of the group's place.
    return {static_cast<GroupListRow::Kind>(payload >> 62), static_cast<std::size_t>(payload >> 32 & 0x3fffffffu),
            static_cast<std::size_t>(payload & 0xffffffffu)};
}

namespace {

std::uint64_t layout_of(std::uint64_t rows_version, const std::set<std::string>& collapsed) {
    std::uint64_t layout = rows_version;
    // Each collapsed name's key is folded into the rows version in the set's sorted order, so the
    // same set always gives the same key, and collapsing or expanding a group changes it, which
    // makes the rows be described anew.
    for (const std::string& name : collapsed) layout = layout * 1099511628211ull ^ ui::text_key(name, 0);
    // The count is mixed in too, so the key also depends on how many names the set holds.
    return layout ^ collapsed.size() * 0x9E3779B97F4A7C15ull;
}

}  // namespace

std::uint64_t group_list_layout(const App& app) {
    return layout_of(app.figures.rows_version(app), app.view.collapsed_groups);
}

std::optional<ui::LazyList::Removal> group_list_removal(const App& app, float group_gap) {
    // Null when the last change was not a removal, and then no mapping is given.
    const RowsRemoval* removal = app.figures.last_removal(app);
    if (!removal) return std::nullopt;
    const std::vector<GroupRow>& rows = group_rows(app);
    const std::set<std::string>& collapsed = app.view.collapsed_groups;
    const std::vector<std::size_t>& rows_gone = removal->rows_gone;
    // rows_gone must be sorted for these searches. With rows_gone {1, 4}, old place 5 has 2 gone
    // before it and becomes new place 3, while old place 4 went.
    auto gone_before = [](const std::vector<std::size_t>& gone, std::size_t place) {
        return static_cast<std::size_t>(std::lower_bound(gone.begin(), gone.end(), place) - gone.begin());
    };
    auto went = [](const std::vector<std::size_t>& gone, std::size_t place) {
        return std::binary_search(gone.begin(), gone.end(), place);
    };
    // An open group whose last cards went shows its hint, a row the list did not have: the rows
    // are described anew.
    for (std::size_t p = 0; p < removal->members_gone.size(); ++p) {
        if (went(rows_gone, p) || removal->members_gone[p].empty()) continue;
        const GroupRow& row = rows[p - gone_before(rows_gone, p)];
        if (row.indices.empty() && !collapsed.contains(row.name)) return std::nullopt;
    }
    ui::LazyList::Removal out;
    // The old layout keys the mapping applies to: the old rows version with the current collapsed
    // set.
    out.from.push_back(layout_of(removal->from, collapsed));
    // A group that went while collapsed was among the collapsed groups of the rows before.
    std::set<std::string> before = collapsed;
    before.insert(removal->names_gone.begin(), removal->names_gone.end());
    // A second key is added only when a gone group's name was not already in the collapsed set.
    if (before.size() != collapsed.size()) out.from.push_back(layout_of(removal->from, before));
    // Maps an old row's payload to its new payload and the gap below it, or to none when the row
    // went.
    out.kept = [&app, &rows, removal, group_gap, gone_before, went](std::uint64_t payload) -> std::optional<ui::LazyList::KeptRow> {
        const GroupListRow r = group_list_row(payload);
        if (went(removal->rows_gone, r.group)) return std::nullopt;
        const std::size_t p = r.group - gone_before(removal->rows_gone, r.group);
        const GroupRow& row = rows[p];
        switch (r.kind) {
            case GroupListRow::Kind::Header:
                // Below the group's last row: the header's own when the group is collapsed.
                return ui::LazyList::KeptRow{group_list_payload({GroupListRow::Kind::Header, p, 0}),
                                             app.view.collapsed_groups.contains(row.name) ? group_gap : 0.0f};
            case GroupListRow::Kind::Hint:
                return ui::LazyList::KeptRow{group_list_payload({GroupListRow::Kind::Hint, p, 0}), group_gap};
            case GroupListRow::Kind::Card: {
                const std::vector<std::size_t>& gone = removal->members_gone[r.group];
                if (went(gone, r.member)) return std::nullopt;
                // The member's new place comes from counting the group's gone members that sat
                // before it, the same way as for groups.
                const std::size_t k = r.member - gone_before(gone, r.member);
                return ui::LazyList::KeptRow{group_list_payload({GroupListRow::Kind::Card, p, k}),
                                             k + 1 == row.indices.size() ? group_gap : 0.0f};
            }
        }
        // Reached only by a payload whose kind bits name no kind.
        return std::nullopt;
    };
    return out;
}

void describe_group_list(ui::LazyList& list, const App& app, float group_gap) {
    // Separate seeds keep headers, watch headers, hints and cards sized as different kinds, since
    // watch headers hold the extra threshold tools.
    const ImGuiID header_seed = ImGui::GetID("##group header"), watch_seed = ImGui::GetID("##watch header"),
                  hint_seed = ImGui::GetID("##group hint"), card_seed = ImGui::GetID("##card");
    const std::vector<GroupRow>& rows = group_rows(app);
    for (std::size_t p = 0; p < rows.size(); ++p) {
        const GroupRow& row = rows[p];
        const unsigned name_key = ui::text_key(row.name, header_seed);
        list.row(name_key, row.watch ? watch_seed : header_seed, group_list_payload({GroupListRow::Kind::Header, p, 0}));
        if (!app.view.collapsed_groups.contains(row.name)) {
            if (row.indices.empty()) list.row(ui::text_key(row.name, hint_seed), hint_seed,
                                              group_list_payload({GroupListRow::Kind::Hint, p, 0}));
            const unsigned group_key = ui::text_key(row.name, card_seed);
            // A card's key is its address hashed under a group key, which is the group's name
            // hashed under card_seed; outdate_changed_cards rebuilds that same key from the entry,
            // so both must keep this scheme.
            for (std::size_t k = 0; k < row.indices.size(); ++k) {
                const std::string& addr = app.records.addresses[row.indices[k]].addr;
                // A card is as tall as its chains' holdings: cards of as many chains are sized alike.
                const unsigned kind = card_seed + static_cast<unsigned>(address_class(app, addr).chains.size());
                list.row(ui::text_key(addr, group_key), kind, group_list_payload({GroupListRow::Kind::Card, p, k}));
            }
        }
        // The gap follows every group, collapsed ones included, to match the gaps of the kept
        // rows.
        list.space(group_gap);
    }
}

void outdate_changed_cards(ui::LazyList& list, const App& app) {
    // When every card changed, all rows are outdated at once and the per-address pass is skipped.
    if (app.all_cards_changed) return list.outdate_all();
    if (app.changed_cards.empty()) return;
    // Only the entries of the addresses named are looked at: a run changes a few cards a frame
    // of a list of thousands.
    const ImGuiID card_seed = ImGui::GetID("##card");
    for (const std::string& addr : app.changed_cards)
        for (std::size_t i : app.figures.entries_of(app, addr)) {
            const store::AddressEntry& e = app.records.addresses[i];
            // The key must equal the one describe_group_list gave the card, or the card would keep
            // its old height.
            list.outdate(ui::text_key(e.addr, ui::text_key(e.group, card_seed)));
        }
}

std::vector<std::uint64_t> group_list_always(const App& app) {
    std::vector<std::uint64_t> always;
    // Nothing is forced into the list unless a rename or a label edit is in progress.
    if (!app.view.group_rename && !app.view.label_edit) return always;
    const std::vector<GroupRow>& rows = group_rows(app);
    for (std::size_t p = 0; p < rows.size(); ++p) {
        if (app.view.group_rename && rows[p].name == app.view.group_rename->first)
            always.push_back(group_list_payload({GroupListRow::Kind::Header, p, 0}));
        if (!app.view.label_edit) continue;
        const auto& indices = rows[p].indices;
        // The binary search assumes each group's indices are in ascending order; it finds the card
        // of the address whose label is being edited, if that address belongs to this group.
        auto it = std::lower_bound(indices.begin(), indices.end(), app.view.label_edit->first);
        if (it != indices.end() && *it == app.view.label_edit->first)
            always.push_back(group_list_payload({GroupListRow::Kind::Card, p, static_cast<std::size_t>(it - indices.begin())}));
    }
    return always;
}

}  // namespace app
