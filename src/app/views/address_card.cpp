#include "app/views/address_card.h"

#include <imgui.h>

#include "app/draw/ui_text.h"
#include "app/state/valuation.h"
#include "app/views/move_menu.h"
#include "app/widgets/widgets.h"
#include "chains/texts.h"

namespace app {

namespace {

constexpr const char* COLD_HOVER =
    "冷錢包：只要有錢轉出就最高等級警報（紅色橫幅＋一直叮，按「知道了」才停）。再按一次取消";
constexpr const char* EXPLORER_HOVER = "在區塊瀏覽器打開這個地址";

ui::RowItem item(ImVec2 size, std::function<void()> draw) { return ui::RowItem{size, std::move(draw)}; }

}  // namespace

ChangeText latest_change_text(const store::ChangeEvent& e) {
    std::string text = "最近變動 ";
    if (e.delta > 0) text += "+";
    text += chains::format_amount(e.delta, e.dec) + "\u3000" + e.time;
    if (e.dust) text += "\u3000⚠ 疑似粉塵";
    int slot = e.dust ? zq_theme::ERROR : e.delta > 0 ? zq_theme::SUCCESS : zq_theme::WARNING;
    return {std::move(text), slot};
}

std::vector<HoldingRow> holding_rows(std::span<const chains::Chain> chain_list, const App& app, std::string_view addr,
                                     std::size_t& hidden, const LatestEvents& latest) {
    std::vector<HoldingRow> rows;
    for (chains::Chain chain : chain_list) {
        auto error = app.task_errors.find(std::make_pair(std::string(addr), chain));
        SnapshotHoldings listing{0, std::string(addr), chain, &app, &hidden};
        bool any = false;
        while (auto h = snapshot_holdings_next(listing)) {
            HoldingRow row;
            row.chain = chain;
            row.chain_name = !any;
            row.symbol = h->symbol;
            if (h->amount) {
                row.amount = chains::format_amount(*h->amount, h->decimals);
                if (auto p = app.pending_amounts.find(h->key); p != app.pending_amounts.end())
                    *row.amount += "（含未確認 " + chains::format_amount(p->second, h->decimals) + "）";
                if (auto price = price_twd(app, h->symbol))
                    row.value = chains::format_twd(coin_value_twd(*price, *h->amount, h->decimals));
            }
            if (auto e = latest.find(h->key); e != latest.end()) {
                ChangeText change = latest_change_text(e->second);
                row.change = std::move(change.text);
                row.change_slot = change.slot;
            }
            rows.push_back(std::move(row));
            any = true;
        }
        if (error != app.task_errors.end()) {
            HoldingRow row;
            row.chain = chain;
            row.error_row = true;
            row.chain_name = !any;
            row.error = "這次查詢失敗：" + error->second;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

void address_card_header(App& app, std::size_t index, Actions& actions, const std::string& label,
                         const std::string& addr, bool cold, bool can_move_up, const GroupRow& row) {
    std::vector<ui::RowItem> left, right;

    if (app.label_edit && app.label_edit->first == index) {
        left.push_back(item(ImVec2(260, ImGui::GetFrameHeight()), [&] {
            if (ui::inline_editor("##note", app.label_edit->second, "備註，例如：冷錢包 BTC", 260))
                actions.push_back(act::CommitLabel{});
        }));
    } else {
        const bool none = label.empty();
        std::string shown = none ? std::string("（沒有備註）") : label;
        const ui::TextStyle style = ui::strong(ui::size::EMPHASIS);
        const ui::Paint ink = none ? zq_theme::WEAK_TEXT : zq_theme::TEXT;
        left.push_back(ui::fitted_item(shown, style, ink));
    }

    if (app.pending_address_delete == index) {
        right.push_back(item(ui::confirm_pair_size("確定移除"), [&] {
            if (ui::confirm_pair(app.pending_address_delete, "確定移除")) actions.push_back(act::DeleteAddress{index});
        }));
    } else {
        const ui::ButtonLook small{.small = true};
        right.push_back(item(ui::button_size("🗑", small), [&] {
            ui::arm_button("🗑", "從清單移除（不影響鏈上的錢）", app.pending_address_delete, index);
        }));
        if (can_move_up)
            right.push_back(item(ui::button_size("⬆", small), [&] {
                if (ui::small_button("⬆", "往上移")) actions.push_back(act::MoveAddressUp{index});
            }));
        right.push_back(item(ui::button_size("✏", small), [&] {
            if (ui::small_button("✏", "改備註")) actions.push_back(act::BeginLabelEdit{index});
        }));
        if (app.groups.size() >= 2)
            right.push_back(item(ui::button_size("移到…"), [&] { move_to_menu(app, index, row.name, actions); }));
        if (!row.watch) {
            const ui::ButtonLook look = cold ? ui::ButtonLook{.text = ui::strong(), .ink = zq_theme::ACCENT,
                                                              .small = true, .hover = COLD_HOVER}
                                             : ui::ButtonLook{.ink = zq_theme::WEAK_TEXT, .small = true,
                                                              .hover = COLD_HOVER};
            const char* text = cold ? "🧊 冷錢包" : "🧊";
            right.push_back(item(ui::button_size(text, look), [&, look, text] {
                if (ui::button(text, look)) actions.push_back(act::ToggleCold{index});
            }));
        }
    }

    if (!app.bitopro_prices.empty()) {
        std::string value = chains::format_twd(address_value_twd(app, addr));
        const ui::TextStyle style = ui::strong(ui::size::EMPHASIS);
        right.push_back(item(ui::text_size(value, style), [value, style] { ui::label(value, style, zq_theme::ACCENT); }));
    }

    ui::header_row(left, right);
}

void copy_address_button(const std::string& addr, std::optional<Notice>& status, std::string_view shown) {
    ui::label(shown.empty() ? std::string_view(addr) : shown, ui::mono(), zq_theme::WEAK_TEXT);
    ImGui::SameLine();
    if (ui::small_button("複製")) {
        // The shell's clipboard output maps the toolkit's text back to the program's own.
        ImGui::SetClipboardText(ui_text(addr).c_str());
        status = make_notice(zq_theme::SUCCESS, "已複製地址（貼上後記得核對頭尾）");
    }
}

void address_card_body(std::span<const chains::Chain> chain_list, const App& app, std::string_view addr,
                       std::size_t& hidden, const LatestEvents& latest, ui::Grid& grid) {
    // The chain names and the latest changes give up width in a narrow list, never the numbers.
    grid.may_cut(0);
    grid.may_cut(4);
    for (const HoldingRow& row : holding_rows(chain_list, app, addr, hidden, latest)) {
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
            grid.link(name, {}, zq_theme::WEAK_TEXT, EXPLORER_HOVER, [chain = row.chain, a = std::string(addr)] {
                ui::open_link(chains::explorer_address_url(chain, a));
            });
        }
        grid.cell(row.symbol, ui::strong());
        if (row.amount) grid.cell(*row.amount, ui::mono(ui::size::SECTION));
        else grid.cell("尚未查詢", {}, zq_theme::WEAK_TEXT);
        grid.cell(row.value, {}, zq_theme::ACCENT);
        grid.cell(row.change, ui::sized(ui::size::HINT), ui::Paint::slot(row.change_slot));
        grid.end_row();
    }
}

}  // namespace app
