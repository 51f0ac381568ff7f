/*
 * Builds a group header's tool buttons as sized RowItems laid out by centred_row. Clicks queue
 * actions keyed by the group's name, or open a phone prompt for the threshold. While
 * pending_group_delete names this group, only its confirmation is shown.
 */
#include "app/mobile/group_sheet.h"

#include <string>
#include <vector>

#include "app/state/phone_prompt.h"
#include "app/widgets/widgets.h"

namespace mobile {

namespace ui = app::ui;

namespace {

const ui::ButtonLook SMALL{.small = true};

}  // namespace

void group_sheet(app::App& app, const app::GroupRow& row, std::size_t count, app::Actions& actions,
                 std::size_t position) {
    std::vector<ui::RowItem> items;
    if (app.view.pending_group_delete == row.name) {
        // The confirmation says how many addresses go with the group: a count of 3 gives "確定刪除（連同
        // 3 個地址）", and an empty group gets the bare text.
        const std::string confirm =
            count > 0 ? "確定刪除（連同 " + std::to_string(count) + " 個地址）" : std::string("確定刪除");
        items.push_back({ui::confirm_pair_size(confirm), [&, confirm] {
                             // DeleteGroup is queued only when confirm_pair, given the pending
                             // name, returns true.
                             if (ui::confirm_pair(app.view.pending_group_delete, confirm))
                                 actions.push_back(app::act::DeleteGroup{row.name});
                         }});
        ui::centred_row(items);
        return;
    }
    items.push_back({ui::button_size("✏ 名稱", SMALL), [&] {
                         if (ui::small_button("✏ 名稱")) actions.push_back(app::act::BeginGroupRename{row.name});
                     }});
    const char* watch = row.watch ? "👁 觀察組 ✓" : "👁 設為觀察組";
    items.push_back({ui::button_size(watch, SMALL), [&, watch] {
                         if (ui::small_button(watch)) actions.push_back(app::act::ToggleWatchGroup{row.name});
                     }});
    // Only watch groups get the threshold button. Its prompt starts from a Group rebuilt from the
    // row's name, threshold and watch flag.
    if (row.watch)
        items.push_back({ui::button_size("大額門檻", SMALL), [&] {
                             if (ui::small_button("大額門檻", "變動換算台幣超過這個才記錄、通知"))
                                 app.view.phone_prompt = app::group_big_prompt(store::Group{row.name, row.big, row.watch});
                         }});
    // The group at position 0 has no move-up button.
    if (position > 0)
        items.push_back({ui::button_size("⬆ 上移", SMALL), [&] {
                             if (ui::small_button("⬆ 上移")) actions.push_back(app::act::MoveGroupUp{row.name});
                         }});
    items.push_back({ui::button_size("🗑", SMALL), [&] {
                         ui::arm_button("🗑", "刪除這一組（裡面的地址一起從清單移除，不影響鏈上的錢）",
                                        app.view.pending_group_delete, row.name);
                     }});
    ui::centred_row(items);
}

}  // namespace mobile
