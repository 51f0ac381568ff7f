/*
 * Draws the three parts of an address card from a prepared CardModel. The header collects left and
 * right RowItems, each a size plus a deferred drawing callback, and hands them to ui::header_row,
 * which runs the callbacks. Its tools append UiActions to `actions` for the caller to apply. The
 * address row and the holdings grid draw text, and through "複製" and the chain links they copy the
 * address or open the explorer.
 */
#include "app/views/address_card.h"

#include <imgui.h>

#include <algorithm>

#include "app/draw/ui_text.h"
#include "app/views/move_menu.h"
#include "app/widgets/widgets.h"
#include "chains/chain.h"

namespace app {

namespace {

constexpr const char* COLD_HOVER =
    "冷錢包：只要有錢轉出就最高等級警報（紅色橫幅＋一直叮，按「知道了」才停）。再按一次取消";
constexpr const char* EXPLORER_HOVER = "在區塊瀏覽器打開這個地址";

ui::RowItem item(ImVec2 size, std::function<void()> draw) { return ui::RowItem{size, std::move(draw)}; }

}  // namespace

void address_card_header(App& app, std::size_t index, Actions& actions, const CardModel& card, bool cold,
                         bool can_move_up, const GroupRow& row) {
    std::vector<ui::RowItem> left, right;

    // The editor replaces the label only on the card whose index is the one stored in label_edit.
    if (app.view.label_edit && app.view.label_edit->first == index) {
        left.push_back(item(ImVec2(260, ImGui::GetFrameHeight()), [&] {
            if (ui::inline_editor("##label", app.view.label_edit->second, app.records.addresses[index].label,
                                  "備註，例如：冷錢包 BTC", 260))
                actions.push_back(act::CommitLabel{});
        }));
    } else {
        left.push_back(
            ui::fitted_item(card.label.text, ui::strong(ui::size::EMPHASIS), ui::Paint::slot(card.label.slot)));
    }

    // While this card's removal is armed, the confirmation pair stands in for every tool;
    // arm_button receives pending_address_delete and this index, and this branch is taken once
    // that field equals the index.
    if (app.view.pending_address_delete == index) {
        right.push_back(item(ui::confirm_pair_size("確定移除"), [&] {
            if (ui::confirm_pair(app.view.pending_address_delete, "確定移除")) actions.push_back(act::DeleteAddress{index});
        }));
    } else {
        const ui::ButtonLook small{.small = true};
        right.push_back(item(ui::button_size("🗑", small), [&] {
            ui::arm_button("🗑", "從清單移除（不影響鏈上的錢）", app.view.pending_address_delete, index);
        }));
        if (can_move_up)
            right.push_back(item(ui::button_size("⬆", small), [&] {
                if (ui::small_button("⬆", "往上移")) actions.push_back(act::MoveAddressUp{index});
            }));
        right.push_back(item(ui::button_size("✏", small), [&] {
            if (ui::small_button("✏", "改備註")) actions.push_back(act::BeginLabelEdit{index});
        }));
        // A move needs a second group to move to.
        if (app.records.groups.size() >= 2)
            right.push_back(item(ui::button_size("移到…"), [&] { move_to_menu(app.records, index, row.name, actions); }));
        // The cold-wallet toggle is offered only on cards outside watch groups.
        if (!row.watch) {
            const ui::ButtonLook look = cold ? ui::ButtonLook{.text = ui::strong(), .ink = zq_theme::ACCENT,
                                                              .small = true, .hover = COLD_HOVER}
                                             : ui::ButtonLook{.ink = zq_theme::WEAK_TEXT, .small = true,
                                                              .hover = COLD_HOVER};
            const char* text = cold ? "🧊 冷錢包" : "🧊";
            // look and text are locals of this block and are gone before header_row runs the
            // callbacks, so they are captured by value, as value and style are below; the
            // by-reference callbacks use only parameters, which outlive the call.
            right.push_back(item(ui::button_size(text, look), [&, look, text] {
                if (ui::button(text, look)) actions.push_back(act::ToggleCold{index});
            }));
        }
    }

    if (card.value) {
        const ui::TextStyle style = ui::strong(ui::size::EMPHASIS);
        right.push_back(item(ui::text_size(*card.value, style),
                             [value = *card.value, style] { ui::label(value, style, zq_theme::ACCENT); }));
    }

    ui::header_row(left, right);
}

void copy_address_button(const std::string& addr, std::optional<Notice>& status, std::string_view shown) {
    if (shown.empty()) shown = addr;
    const ui::ButtonLook look{.small = true};
    const float text = ui::text_size(shown, ui::mono()).x, button = ui::button_size("複製", look).x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x, room = ImGui::GetContentRegionAvail().x;
    // An address too long for its line wraps, between any two characters, with "複製" beside its
    // first line, or under it when that would leave the address too narrow a column.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    float end_y = start.y;
    if (text + spacing + button <= room) {
        ui::label(shown, ui::mono(), zq_theme::WEAK_TEXT);
        ImGui::SameLine();
    } else {
        // Beside is chosen when the address keeps at least half the room: with room 400, button 50
        // and spacing 8, 342 ≥ 200 leaves the address wrapping at 342 and the button at x = start
        // + 350 on the first line; with room 90, 32 < 45, so the address wraps at 90 and the
        // button goes under it.
        const bool beside = room - spacing - button >= room / 2;
        ui::wrapped_at(beside ? room - spacing - button : room, shown, ui::mono(), zq_theme::WEAK_TEXT);
        end_y = ImGui::GetCursorScreenPos().y;
        if (beside) ImGui::SetCursorScreenPos(ImVec2(start.x + room - button, start.y));
    }
    // The button copies addr itself, whatever shortened form was shown.
    if (ui::button("複製", look)) {
        // The shell's clipboard output maps the toolkit's text back to the program's own.
        ImGui::SetClipboardText(ui_text(addr).c_str());
        status = make_notice(zq_theme::SUCCESS, "已複製地址（貼上後記得核對頭尾）");
    }
    // Continues at the left edge below whichever ended lower, the wrapped address or the button,
    // so the next row overlaps neither.
    ImGui::SetCursorScreenPos(ImVec2(start.x, std::max(end_y, ImGui::GetCursorScreenPos().y)));
}

void address_card_body(const CardModel& card, std::string_view addr, ui::Grid& grid) {
    // The chain names and the latest changes give up width in a narrow list, never the numbers.
    grid.may_cut(0);
    grid.may_cut(4);
    // A data row takes five cells (chain, symbol, amount, value, change); an error row ends after
    // three.
    for (const HoldingRow& row : card.rows) {
        // When the row does not show its chain name, the first cell is left blank and has no
        // explorer link.
        const std::string name(row.chain_name ? chains::chain_name(row.chain) : std::string_view());
        if (row.error_row) {
            grid.cell(name, {}, zq_theme::WEAK_TEXT);
            grid.cell("⚠", {}, zq_theme::WARNING);
            grid.cell(row.error, ui::sized(ui::size::HINT), zq_theme::WARNING);
            grid.end_row();
            continue;
        }
        if (name.empty()) {
            grid.cell("");
        } else {
            // The callback holds its own copy of the address, not the caller's view.
            grid.link(name, {}, zq_theme::WEAK_TEXT, EXPLORER_HOVER, [chain = row.chain, a = std::string(addr)] {
                ui::open_link(chains::explorer_address_url(chain, a));
            });
        }
        grid.cell(row.symbol, ui::strong());
        // A queried row shows its amount with the unconfirmed text appended, in the monospaced
        // face; an unqueried one shows the amount text alone in the weak colour.
        if (row.queried) grid.cell(row.amount + row.unconfirmed, ui::mono(ui::size::SECTION));
        else grid.cell(row.amount, {}, zq_theme::WEAK_TEXT);
        grid.cell(row.value, {}, zq_theme::ACCENT);
        grid.cell(row.change.text, ui::sized(ui::size::HINT), ui::Paint::slot(row.change.slot));
        grid.end_row();
    }
}

}  // namespace app
