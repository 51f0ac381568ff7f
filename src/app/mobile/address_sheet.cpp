/*
 * Builds the row of small buttons under an address card as RowItems, each a measured size plus a
 * draw callback, laid out by centred_row. Clicks only push actions or set pending_address_delete.
 * While that field holds this address's index, the row is just the confirmation pair.
 */
#include "app/mobile/address_sheet.h"

#include <vector>

#include "app/views/move_menu.h"
#include "app/widgets/widgets.h"

namespace mobile {

namespace ui = app::ui;

namespace {

const ui::ButtonLook SMALL{.small = true};

}  // namespace

void address_sheet(app::App& app, std::size_t index, app::Actions& actions, const app::GroupRow& row, bool cold,
                   bool not_first) {
    std::vector<ui::RowItem> items;
    if (app.view.pending_address_delete == index) {
        items.push_back({ui::confirm_pair_size("確定移除"), [&] {
                             // The pending field is handed to confirm_pair, and DeleteAddress is
                             // queued only when it returns true.
                             if (ui::confirm_pair(app.view.pending_address_delete, "確定移除"))
                                 actions.push_back(app::act::DeleteAddress{index});
                         }});
        ui::centred_row(items);
        return;
    }
    items.push_back({ui::button_size("✏ 備註", SMALL), [&] {
                         if (ui::small_button("✏ 備註")) actions.push_back(app::act::BeginLabelEdit{index});
                     }});
    // Addresses in a watch group get no cold-wallet button; a cold address shows it strong and
    // accented, as its on state.
    if (!row.watch) {
        const ui::ButtonLook look = cold ? ui::ButtonLook{.text = ui::strong(), .ink = zq_theme::ACCENT, .small = true}
                                         : SMALL;
        const char* text = cold ? "🧊 冷錢包" : "🧊 設為冷錢包";
        // look and text are captured by value because they are locals of this block, and the
        // callback runs later, inside centred_row, after the block has ended.
        items.push_back({ui::button_size(text, look), [&, look, text] {
                             if (ui::button(text, look)) actions.push_back(app::act::ToggleCold{index});
                         }});
    }
    if (not_first)
        items.push_back({ui::button_size("⬆ 上移", SMALL), [&] {
                             if (ui::small_button("⬆ 上移")) actions.push_back(app::act::MoveAddressUp{index});
                         }});
    // With one group there is nowhere to move to: an empty menu would be a button that does nothing.
    if (app.records.groups.size() >= 2)
        items.push_back({ui::button_size("移到…"), [&] { app::move_to_menu(app.records, index, row.name, actions); }});
    items.push_back({ui::button_size("🗑 移除", SMALL), [&] {
                         ui::arm_button("🗑 移除", "從清單移除（不影響鏈上的錢）", app.view.pending_address_delete, index);
                     }});
    ui::centred_row(items);
}

}  // namespace mobile
