/*
 * Draws the phone address list. The alarm cards come first, each one only when its setting is on.
 * With no addresses and no groups, a welcome text is drawn instead. Otherwise every group row from
 * group_rows becomes a framed header, followed by its address cards unless the group is collapsed.
 * All of these go through one LazyColumn, which builds only what is in view. A card walks the
 * chains of its address's class and the holdings of each chain. Clicks either push actions or, for
 * collapsing, edit collapsed_groups directly.
 */
#include "mobile/address_list.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/state/valuation.h"
#include "app/views/address_card.h"
#include "app/views/alarm_cards.h"
#include "app/widgets/widgets.h"
#include "chains/texts.h"
#include "engine/texts.h"
#include "mobile/address_sheet.h"
#include "mobile/group_sheet.h"

namespace mobile {

namespace ui = app::ui;

namespace {

// Frame for a plain group header. The watch-group frame below differs only in its fill, so the two
// kinds of group can be told apart.
const ui::FrameLook HEADER_LOOK{.fill = zq_theme::PAGE_BG, .stroke_width = 1, .stroke = zq_theme::ACCENT,
                                .margin = ui::margin_all(8), .radius = 6};
const ui::FrameLook WATCH_HEADER_LOOK{.fill = zq_theme::WIDGET_BG, .stroke_width = 1, .stroke = zq_theme::ACCENT,
                                      .margin = ui::margin_all(8), .radius = 6};
// Frame for each address card: a raised fill, a border stroke and a wider margin than the headers.
const ui::FrameLook CARD_LOOK{.fill = zq_theme::RAISED_BG, .stroke_width = 1, .stroke = zq_theme::BORDER,
                              .margin = ui::margin_all(10), .radius = 8};

const ui::TextStyle SMALL = ui::sized(ui::size::SMALL);
const ui::TextStyle NOTE = ui::sized(ui::size::NOTE);

// The rest of the current line, right-aligned: one label.
void right_label(const std::string& text, ui::TextStyle style, ui::Paint ink) {
    // The item pairs the measured size with a drawing callback that captures by reference. This is
    // valid only because right_to_left runs the callback before this function returns.
    const ui::RowItem item{ui::text_size(text, style), [&] { ui::label(text, style, ink); }};
    ui::right_to_left({&item, 1});
}

// Shown only when the list has neither addresses nor groups. It points to the "＋" button and lists
// the supported coins in their phone form.
void empty_state() {
    ui::space(30);
    ui::centred_wrapped("還沒有地址", ui::sized(ui::size::HEADING), zq_theme::WEAK_TEXT);
    ui::space(6);
    ui::centred_wrapped("按右上角「＋」掃 QR 碼或貼上你的收款地址", {}, zq_theme::WEAK_TEXT);
    ui::space(4);
    ui::centred_wrapped(chains::supported_coins_text(chains::WelcomeForm::Phone), ui::sized(ui::size::HINT),
                        zq_theme::WEAK_TEXT);
}

// A chain's link, its coin lines with their unconfirmed parts and latest changes, and the
// failure of its last query.
void chain_section(const app::App& app, const std::string& addr, chains::Chain chain, std::size_t& hidden,
                   const app::LatestEvents& latest) {
    // Clicking the chain name opens the explorer page for this address on this chain.
    if (ui::clickable_label(std::string(chains::chain_name(chain)) + " ↗", NOTE, zq_theme::WEAK_TEXT))
        ui::open_link(chains::explorer_address_url(chain, addr));
    // A cursor over the chain's holdings, starting at 0. `hidden` is the card's counter, shared by
    // all of the card's chains, so the one line under the card covers every chain.
    app::SnapshotHoldings listing{0, addr, chain, &app, &hidden};
    while (auto h = app::snapshot_holdings_next(listing)) {
        address_detail(h->symbol, h->amount, h->decimals, app);
        // The unconfirmed part is shown only for a holding that has been queried. It is looked up
        // by the holding's key in pending_amounts.
        if (h->amount) {
            if (auto p = app.pending_amounts.find(h->key); p != app.pending_amounts.end())
                ui::wrapped("（含未確認 " + chains::format_amount(p->second, h->decimals) + "）", SMALL,
                            zq_theme::WEAK_TEXT);
        }
        // The latest change for this holding, coloured by the slot that latest_change_text picks.
        if (auto e = latest.find(h->key); e != latest.end()) {
            const app::ChangeText change = app::latest_change_text(e->second);
            ui::wrapped(change.text, SMALL, ui::Paint::slot(change.slot));
        }
    }
    // Query failures are keyed by the (address, chain) pair, so each chain reports its own
    // failure.
    if (auto error = app.task_errors.find(std::make_pair(addr, chain)); error != app.task_errors.end())
        ui::wrapped("⚠ 這次查詢失敗：" + error->second, NOTE, zq_theme::WARNING);
}

// `not_first` is false for the first card of a group. It is passed straight to address_sheet.
void address_card(app::App& app, app::Actions& actions, const app::LatestEvents& latest, const app::GroupRow& row,
                  std::size_t index, bool not_first) {
    const store::AddressEntry entry = app.addresses[index];
    const chains::AddressClass& cls = app::address_class(app, entry.addr);
    // The address index makes the card's widget IDs unique. The group index is pushed around this
    // call, so the same address in two groups still gets different IDs.
    ImGui::PushID(static_cast<int>(index));
    ui::card(CARD_LOOK, [&] {
        address_row(entry.label, entry.addr, app);
        mobile::copy_address_button(entry.addr, app.status);
        ui::space(2);
        std::size_t hidden = 0;
        // Chains are listed only when the address class is ok. Otherwise the card shows just the
        // note, the copy row and the tools.
        if (cls.ok())
            for (chains::Chain chain : cls.chains) chain_section(app, entry.addr, chain, hidden, latest);
        // Counts the holdings the cursor skipped, e.g. "另有 2 項餘額為 0".
        if (hidden > 0) ui::wrapped("另有 " + std::to_string(hidden) + " 項餘額為 0", SMALL, zq_theme::WEAK_TEXT);
        ui::space(2);
        address_sheet(app, index, actions, row, entry.cold, not_first);
    });
    ImGui::PopID();
    ui::space(8);
}

}  // namespace

// std::round moves halves away from zero before %.0f prints them, so 2.5 gives "3" and -2.5 gives
// "-3". 1234567.4 gives "1234567", with no grouping.
std::string whole_twd(double big) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", std::round(big));
    return text;
}

// Three addresses give "3 個地址". In a watch group with big = 5000.4, an ideographic space and the
// note "…變動超過 NT$ 5000 才通知" are appended.
std::string group_count_line(const app::GroupRow& row) {
    std::string line = std::to_string(row.indices.size()) + " 個地址";
    if (row.watch) line += "\u3000觀察組：不算進總資產，變動超過 NT$ " + whole_twd(row.big) + " 才通知";
    return line;
}

// An open plain group named "Cash" gives "▼ 📁 Cash". A collapsed watch group gives "▶ 👁 Cash".
std::string group_title(const app::GroupRow& row, bool open) {
    return std::string(open ? "▼" : "▶") + (row.watch ? " 👁 " : " 📁 ") + row.name;
}

// Clicking the title adds the group's name to collapsed_groups when it is open and removes it when
// it is closed. The new state takes effect from the next frame.
void group_header(const app::GroupRow& row, bool open, app::App& app) {
    const ui::RowItem title = ui::fitted_item(group_title(row, open), ui::strong(ui::size::EMPHASIS), zq_theme::ACCENT,
                                            [&app, &row, open] {
                                                if (open) app.collapsed_groups.insert(row.name);
                                                else app.collapsed_groups.erase(row.name);
                                            });
    std::vector<ui::RowItem> right;
    // The total is shown only once some BitoPro price is known.
    if (!app.bitopro_prices.empty()) {
        std::string total = chains::format_twd(app::group_total_twd(app, row));
        const ui::TextStyle style = ui::strong();
        const ImVec2 size = ui::text_size(total, style);
        // The text and style are captured by value, so the callback does not depend on locals of
        // this block.
        right.push_back({size, [total, style] { ui::label(total, style, zq_theme::ACCENT); }});
    }
    ui::header_row({&title, 1}, right);
}

// The value's width includes one item spacing. The note wraps in what is left, clamped to at least
// 1, so wrapped_at never gets a zero or negative width.
void address_row(const std::string& note, const std::string& addr, const app::App& app) {
    const ui::TextStyle style = ui::strong(ui::size::TITLE);
    std::string value;
    float value_width = 0;
    if (!app.bitopro_prices.empty()) {
        value = chains::format_twd(app::address_value_twd(app, addr));
        value_width = ui::text_size(value, style).x + ImGui::GetStyle().ItemSpacing.x;
    }
    // A long note wraps beside the value instead of running under it.
    const float width = std::max(ImGui::GetContentRegionAvail().x - value_width, 1.0f);
    if (note.empty()) ui::wrapped_at(width, "（沒有備註）", style, zq_theme::WEAK_TEXT);
    else ui::wrapped_at(width, note, style, zq_theme::TEXT);
    // Drawn on the note's line, against the right edge.
    if (!value.empty()) right_label(value, style, zq_theme::ACCENT);
}

// Shows the short form of the address, while the button copies the whole address.
void copy_address_button(const std::string& addr, std::optional<app::Notice>& status) {
    app::copy_address_button(addr, status, engine::short_addr(addr));
}

// Without an amount it writes "尚未查詢" and stops, so neither a value nor a price lookup is
// attempted.
void address_detail(const std::string& symbol, std::optional<base::i128> amount, std::uint32_t decimals,
                    const app::App& app) {
    ui::label(symbol, ui::strong());
    ImGui::SameLine();
    if (!amount) {
        ui::label("尚未查詢", zq_theme::WEAK_TEXT);
        return;
    }
    ui::label(chains::format_amount(*amount, decimals), ui::mono());
    // The NT$ value is shown only when price_twd finds a price for the symbol.
    if (auto price = app::price_twd(app, symbol))
        right_label(chains::format_twd(app::coin_value_twd(*price, *amount, decimals)), {}, zq_theme::ACCENT);
}

void address_list(app::App& app, app::Actions& actions) {
    if (app.settings.cold_alert) app::cold_outflow_card(app.events, actions);
    if (app.settings.dust_alert) app::suspicious_tx_card(app, actions, true);
    if (app.addresses.empty() && app.groups.empty()) {
        empty_state();
        return;
    }
    // Computed once per frame and shared by every card, instead of being searched once per
    // holding.
    const app::LatestEvents latest = app::latest_event_by_key(app.events);
    const std::vector<app::GroupRow> rows = app::group_rows(app);
    // As on the desktop, only what is in view is built: a header or a hint never seen takes the
    // height of the last one drawn, a card is measured when first seen.
    const ImGuiID header_seed = ImGui::GetID("##group header"), watch_seed = ImGui::GetID("##watch header"),
                  hint_seed = ImGui::GetID("##group hint"), card_seed = ImGui::GetID("##card");
    {
        // The braces end the column's life before the new-group button and the privacy note are
        // drawn.
        ui::LazyColumn column;
        for (std::size_t gi = 0; gi < rows.size(); ++gi) {
            const app::GroupRow& row = rows[gi];
            // A group is open unless its name is in collapsed_groups, so new groups start open.
            const bool open = !app.collapsed_groups.contains(row.name);
            // The key comes from the group's name. Watch headers get their own height seed because
            // their count line carries the longer threshold note.
            column.row(ui::text_key(row.name, header_seed), row.watch ? watch_seed : header_seed, [&] {
                // The group index keeps the widget IDs of the group tools apart between groups.
                ImGui::PushID(static_cast<int>(gi));
                ui::card(row.watch ? WATCH_HEADER_LOOK : HEADER_LOOK, [&] {
                    group_header(row, open, app);
                    ui::wrapped(group_count_line(row), SMALL, zq_theme::WEAK_TEXT);
                    group_sheet(app, row, row.indices.size(), actions, gi);
                });
                ImGui::PopID();
                ui::space(6);
            });
            if (open) {
                // An open group with no addresses shows a hint row instead of cards.
                if (row.indices.empty())
                    column.row(hint_seed, hint_seed, [] {
                        ui::wrapped("這一組還沒有地址（匯入時選這一組，或在別的地址按「移到」）", NOTE, zq_theme::WEAK_TEXT);
                    });
                for (std::size_t k = 0; k < row.indices.size(); ++k) {
                    const std::size_t index = row.indices[k];
                    // The key combines the address with the group's name, so one address listed in
                    // two groups makes two distinct rows.
                    const ImGuiID key = ui::text_key(app.addresses[index].addr, ui::text_key(row.name, card_seed));
                    // A seed of 0 means no shared estimate: each card is measured when first seen.
                    column.row(key, 0, [&] {
                        ImGui::PushID(static_cast<int>(gi));
                        // `k > 0` marks every card after the first of its group.
                        address_card(app, actions, latest, row, index, k > 0);
                        ImGui::PopID();
                    });
                }
            }
            // A fixed gap after every group, whether it is open or collapsed.
            column.space(4);
        }
    }
    // Pushes a NewGroup action; the click does not create the group itself.
    if (ui::wide_button("＋ 新群組", 40, ui::size::BODY)) actions.push_back(app::act::NewGroup{});
    ui::space(6);
    ui::wrapped("🔒 只拿「地址」查公開的區塊鏈資料，用不到私鑰／助記詞", SMALL, zq_theme::WEAK_TEXT);
}

}  // namespace mobile
