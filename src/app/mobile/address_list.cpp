#include "app/mobile/address_list.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "app/state/card_model.h"
#include "app/views/address_card.h"
#include "app/views/alarm_cards.h"
#include "app/views/group_list.h"
#include "app/widgets/widgets.h"
#include "chains/texts.h"
#include "engine/texts.h"
#include "app/mobile/address_sheet.h"
#include "app/mobile/group_sheet.h"

namespace mobile {

namespace ui = app::ui;

namespace {

const ui::FrameLook HEADER_LOOK{.fill = zq_theme::PAGE_BG, .stroke_width = 1, .stroke = zq_theme::ACCENT,
                                .margin = ui::margin_all(8), .radius = 6};
const ui::FrameLook WATCH_HEADER_LOOK{.fill = zq_theme::WIDGET_BG, .stroke_width = 1, .stroke = zq_theme::ACCENT,
                                      .margin = ui::margin_all(8), .radius = 6};
const ui::FrameLook CARD_LOOK{.fill = zq_theme::RAISED_BG, .stroke_width = 1, .stroke = zq_theme::BORDER,
                              .margin = ui::margin_all(10), .radius = 8};

const ui::TextStyle SMALL = ui::sized(ui::size::SMALL);
const ui::TextStyle NOTE = ui::sized(ui::size::NOTE);
const float GROUP_GAP = 4;  // below each group

// The rest of the current line, right-aligned: one label.
void right_label(const std::string& text, ui::TextStyle style, ui::Paint ink) {
    const ui::RowItem item{ui::text_size(text, style), [&] { ui::label(text, style, ink); }};
    ui::right_to_left({&item, 1});
}

void empty_state() {
    ui::space(30);
    ui::centred_wrapped("還沒有地址", ui::sized(ui::size::HEADING), zq_theme::WEAK_TEXT);
    ui::space(6);
    ui::centred_wrapped("按右上角「＋」掃 QR 碼或貼上你的收款地址", {}, zq_theme::WEAK_TEXT);
    ui::space(4);
    ui::centred_wrapped(chains::supported_coins_text(app::Layout::Phone), ui::sized(ui::size::HINT),
                        zq_theme::WEAK_TEXT);
}

// A chain's link, its coin lines with their unconfirmed parts and latest changes, and the
// failure of its last query.
void chain_section(const std::string& addr, chains::Chain chain, std::span<const app::HoldingRow> rows) {
    if (ui::clickable_label(std::string(chains::chain_name(chain)) + " ↗", NOTE, zq_theme::WEAK_TEXT))
        ui::open_link(chains::explorer_address_url(chain, addr));
    for (const app::HoldingRow& row : rows) {
        if (row.error_row) {
            ui::wrapped("⚠ " + row.error, NOTE, zq_theme::WARNING);
            continue;
        }
        // The symbol, the amount (or "not queried yet") and its value when the coin has a price.
        ui::label(row.symbol, ui::strong());
        ImGui::SameLine();
        if (row.queried) {
            ui::label(row.amount, ui::mono());
            if (!row.value.empty()) right_label(row.value, {}, zq_theme::ACCENT);
            if (!row.unconfirmed.empty()) ui::wrapped(row.unconfirmed, SMALL, zq_theme::WEAK_TEXT);
        } else {
            ui::label(row.amount, zq_theme::WEAK_TEXT);
        }
        if (!row.change.text.empty()) ui::wrapped(row.change.text, SMALL, ui::Paint::slot(row.change.slot));
    }
}

// The first line of a card: the note and, once prices are known, the address's value.
void address_row(const app::CardModel& card) {
    const ui::TextStyle style = ui::strong(ui::size::TITLE);
    float value_width = 0;
    if (card.value) value_width = ui::text_size(*card.value, style).x + ImGui::GetStyle().ItemSpacing.x;
    // A long label wraps beside the value instead of running under it.
    const float width = std::max(ImGui::GetContentRegionAvail().x - value_width, 1.0f);
    ui::wrapped_at(width, card.label.text, style, ui::Paint::slot(card.label.slot));
    if (card.value) right_label(*card.value, style, zq_theme::ACCENT);
}

void address_card(app::App& app, app::Actions& actions, const app::LatestEvents& latest, const app::GroupRow& row,
                  std::size_t index, bool not_first) {
    const store::AddressEntry entry = app.records.addresses[index];
    const app::CardModel card = app::card_model(app, entry, latest);
    ui::card(CARD_LOOK, [&] {
        address_row(card);
        // The short address and "複製", which copies the whole address and says so in the status line.
        app::copy_address_button(entry.addr, app.view.status, engine::short_addr(entry.addr));
        ui::space(2);
        // The rows stand chain by chain, in the order of the chains.
        auto next = card.rows.begin();
        for (chains::Chain chain : card.chain_list) {
            const auto first = next;
            while (next != card.rows.end() && next->chain == chain) ++next;
            chain_section(entry.addr, chain, {first, next});
        }
        if (!card.hidden_text.empty()) ui::wrapped(card.hidden_text, SMALL, zq_theme::WEAK_TEXT);
        ui::space(2);
        address_sheet(app, index, actions, row, entry.cold, not_first);
    });
    ui::space(8);
}

// The first line of a group header: the title, which collapses and expands the group, and the
// group's total once prices are known.
void group_header(const app::GroupRow& row, bool open, const app::App& app, app::Actions& actions) {
    const ui::RowItem title = ui::fitted_item(group_title(row, open), ui::strong(ui::size::EMPHASIS), zq_theme::ACCENT,
                                            [&actions, &row, open] {
                                                actions.push_back(app::act::SetGroupCollapsed{row.name, open});
                                            });
    std::vector<ui::RowItem> right;
    if (std::optional<std::string> total = app::group_total_text(app, row)) {
        const ui::TextStyle style = ui::strong();
        const ImVec2 size = ui::text_size(*total, style);
        right.push_back({size, [total = *total, style] { ui::label(total, style, zq_theme::ACCENT); }});
    }
    ui::header_row({&title, 1}, right);
}

}  // namespace

std::string whole_twd(double big) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", std::round(big));
    return text;
}

std::string group_count_line(const app::GroupRow& row) {
    std::string line = app::address_count_text(row.indices.size());
    if (row.watch) line += "\u3000觀察組：不算進總資產，變動超過 NT$ " + whole_twd(row.big) + " 才通知";
    return line;
}

std::string group_title(const app::GroupRow& row, bool open) {
    return std::string(open ? "▼ " : "▶ ") + app::group_name_text(row);
}

void address_list(app::App& app, app::Actions& actions) {
    if (app.records.settings.cold_alert) app::cold_outflow_card(app, actions);
    if (app.records.settings.dust_alert) app::suspicious_tx_card(app, actions, app::Layout::Phone);
    if (app.records.addresses.empty() && app.records.groups.empty()) {
        empty_state();
        return;
    }
    const app::LatestEvents& latest = app::latest_events(app);
    const std::vector<app::GroupRow>& rows = app::group_rows(app);
    // As on the desktop, only what is in view is built: a row never seen takes the height of the
    // first of its kind drawn, and rows are measured again when the content changed.
    const std::optional<ui::LazyList::Removal> removal = app::group_list_removal(app, GROUP_GAP);
    ui::LazyList list("##groups", app::group_list_layout(app), app.content_version, ui::LazyList::Order::AsDescribed,
                      removal ? &*removal : nullptr);
    if (list.describing()) app::describe_group_list(list, app, GROUP_GAP);
    app::outdate_changed_cards(list, app);
    app::reveal_asked_group(list, app, rows);
    list.draw(
        [&](std::uint64_t payload) {
            const app::GroupListRow r = app::group_list_row(payload);
            const app::GroupRow& row = rows[r.group];
            switch (r.kind) {
                case app::GroupListRow::Kind::Header: {
                    const bool open = !app.view.collapsed_groups.contains(row.name);
                    ui::card(row.watch ? WATCH_HEADER_LOOK : HEADER_LOOK, [&] {
                        group_header(row, open, app, actions);
                        ui::wrapped(group_count_line(row), SMALL, zq_theme::WEAK_TEXT);
                        group_sheet(app, row, row.indices.size(), actions, r.group);
                    });
                    ui::space(6);
                    break;
                }
                case app::GroupListRow::Kind::Hint:
                    ui::wrapped("這一組還沒有地址（匯入時選這一組，或在別的地址按「移到」）", NOTE, zq_theme::WEAK_TEXT);
                    break;
                case app::GroupListRow::Kind::Card:
                    address_card(app, actions, latest, row, row.indices[r.member], r.member > 0);
                    break;
            }
        },
        app::group_list_always(app));
    app::forget_revealed_group(list, app);
    if (ui::wide_button("＋ 新群組", 40, ui::size::BODY)) actions.push_back(app::act::NewGroup{});
    ui::space(6);
    ui::wrapped("🔒 只拿「地址」查公開的區塊鏈資料，用不到私鑰／助記詞", SMALL, zq_theme::WEAK_TEXT);
}

}  // namespace mobile
