/*
 * Shows one change event in a details window: its heading and note, the address with explorer
 * buttons, then the address's recent transactions according to the fetch state. Pure helpers
 * decide the note colour, which links exist, whether a failure is shown, and each transaction
 * row's texts, colours and suspicious flag. tx_row_views orders and cuts the list, and the drawing
 * functions only lay out those views.
 */
#include "app/views/change_details_window.h"

#include <imgui.h>

#include <algorithm>
#include <variant>

#include "app/state/user_actions.h"
#include "app/widgets/widgets.h"
#include "base/int128.h"
#include "chains/texts.h"
#include "engine/suspicious.h"
#include "engine/texts.h"
#include "txscan/rules.h"

namespace app {

namespace {

// A text item of a wrapping row: one line where it fits, else cut over the row's whole width
// (a full address in a narrow window).
ui::RowItem text_item(const std::string& text, ui::TextStyle style, ui::Paint ink) {
    // The width is the text's own, capped at the room left but never below 1; the callback keeps a
    // reference to text, so the string must live until the row is drawn.
    const ImVec2 size = ui::text_size(text, style);
    const float width = std::min(size.x, std::max(ImGui::GetContentRegionAvail().x, 1.0f));
    return {ImVec2(width, size.y), [&text, style, ink, width] { ui::wrapped_at(width, text, style, ink); }};
}

ui::RowItem button_item(std::string_view text, const std::function<void()>& on_click) {
    return {ui::button_size(text, {.small = true}), [text, on_click] {
                if (ui::small_button(text)) on_click();
            }};
}

// "{time}　{event line}".
std::string details_heading(const store::ChangeEvent& event) {
    return event.time + "　" + engine::event_line(event);
}

}  // namespace

// The note takes the error colour whenever the event has a kind, and the plain text colour
// otherwise.
zq_theme::Slot details_note_ink(const store::ChangeEvent& event) {
    return event.kind.empty() ? zq_theme::TEXT : zq_theme::ERROR;
}

// Both buttons need a chain with a key; the transaction button also needs a txid.
LinkButtons link_buttons(chains::Chain chain, std::string_view txid) {
    const bool known = !chains::chain_key(chain).empty();
    return {known, known && !txid.empty()};
}

std::optional<std::string> fetch_failure(chains::Chain chain, const store::ChangeEvent& event,
                                         const TxFetchState& fetch) {
    // A failure's own error comes first; a load still running for a chain with no key is reported
    // as a failure naming the event's chain, instead of the loading line.
    if (const auto* failed = std::get_if<TxFailed>(&fetch)) return failed->error;
    if (std::holds_alternative<TxLoading>(fetch) && chains::chain_key(chain).empty())
        return DETAILS_UNKNOWN_CHAIN + event.chain;
    return std::nullopt;
}

TxRowView tx_row_view(const txscan::TxRecord& tx, std::string_view address, std::string_view symbol,
                      const std::vector<std::string>& own_addresses) {
    TxRowView row;
    // A record is incoming only when its to matches the viewed address; every other record counts
    // as outgoing.
    row.incoming = txscan::same_address(tx.to, address);
    row.counterparty = row.incoming ? tx.from : tx.to;
    // A row is suspicious when a contract transfer moves zero, the token is unlisted, or the
    // counterparty looks like any of the user's own addresses.
    row.suspicious = (tx.contract && tx.amount == 0) || !tx.listed ||
                     std::any_of(own_addresses.begin(), own_addresses.end(),
                                 [&](const std::string& own) { return engine::looks_alike(own, row.counterparty); });
    row.same_coin = tx.symbol == symbol;
    // A time of 0 or less means the time is not known.
    row.time = tx.time > 0 ? chains::local_time_text(tx.time) : "時間不明";
    row.main = std::string(row.incoming ? "轉入" : "轉出") + " " +
               chains::format_amount(base::saturate_to_i128(tx.amount), tx.decimals) + " " + tx.symbol;
    if (!tx.listed) row.main += "（非正牌代幣）";
    if (tx.pending) row.main += "　未確認";
    // Red for suspicious wins over green for incoming and the warning colour for outgoing.
    row.main_ink = row.suspicious ? zq_theme::ERROR : row.incoming ? zq_theme::SUCCESS : zq_theme::WARNING;
    row.counterparty_line = std::string(row.incoming ? "來自" : "轉給") + " " + row.counterparty;
    row.txid = tx.txid;
    return row;
}

std::vector<TxRowView> tx_row_views(const std::vector<txscan::TxRecord>& txs, std::string_view address,
                                    std::string_view symbol, const std::vector<std::string>& own_addresses) {
    // The stored lists put records without a time last; here they are the newest (unconfirmed), and
    // the one the user most wants to see must not fall behind the cut.
    std::vector<std::size_t> order(txs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Records with a time of 0 go first, then the rest newest first; the stable sort keeps stored
    // order among equal times. Times [5, 0, 9] give the order [1, 2, 0].
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::int64_t x = txs[a].time, y = txs[b].time;
        if ((x == 0) != (y == 0)) return x == 0;
        return x > y;
    });
    // Only the first MAX_TX_ROWS of that order become rows.
    order.resize(std::min(order.size(), MAX_TX_ROWS));
    std::vector<TxRowView> rows;
    rows.reserve(order.size());
    for (std::size_t i : order) rows.push_back(tx_row_view(txs[i], address, symbol, own_addresses));
    return rows;
}

// ---------------------------------------------------------------- drawing

namespace {

// The address line and the explorer buttons.
void change_details_links(std::string_view address, std::string_view txid, chains::Chain chain) {
    const std::string line = "地址 " + std::string(address);
    const LinkButtons buttons = link_buttons(chain, txid);
    std::vector<ui::RowItem> items{text_item(line, ui::mono(ui::size::NOTE), zq_theme::WEAK_TEXT)};
    // The page's address is built when the button is used.
    if (buttons.address)
        items.push_back(button_item("在區塊瀏覽器打開地址",
                                    [&] { ui::open_link(chains::explorer_address_url(chain, address)); }));
    if (buttons.tx)
        items.push_back(button_item("打開這筆交易", [&] { ui::open_link(txscan::tx_explorer_url(chain, txid)); }));
    ui::wrap_row(items);
}

// A turning wheel and "讀取中…".
void loading_line() {
    ui::spinner(ImGui::GetFrameHeight());
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ui::label("讀取中…");
}

// The two lines of a row.
void tx_row_main(const TxRowView& row) {
    std::vector<ui::RowItem> items{text_item(row.time, ui::sized(ui::size::NOTE), zq_theme::WEAK_TEXT),
                                   text_item(row.main, ui::strong(), row.main_ink)};
    // Named and static because text_item keeps a reference: a temporary string would be gone
    // before wrap_row draws it.
    static const std::string OTHER_COIN = "（其他幣）";
    if (!row.same_coin) items.push_back(text_item(OTHER_COIN, ui::sized(ui::size::SMALL), zq_theme::WEAK_TEXT));
    ui::wrap_row(items);
}

void tx_row_counterparty(const TxRowView& row, chains::Chain chain) {
    std::vector<ui::RowItem> items{text_item(row.counterparty_line, ui::mono(ui::size::NOTE),
                                             row.suspicious ? zq_theme::ERROR : zq_theme::TEXT)};
    items.push_back(button_item("複製", [&] { ImGui::SetClipboardText(row.counterparty.c_str()); }));
    if (!row.txid.empty())
        items.push_back(button_item("交易↗", [&] { ui::open_link(txscan::tx_explorer_url(chain, row.txid)); }));
    ui::wrap_row(items);
}

// One framed row per transaction.
void recent_tx_rows(const std::vector<txscan::TxRecord>& txs, std::string_view address, std::string_view symbol,
                    const std::vector<std::string>& own_addresses, chains::Chain chain) {
    const std::vector<TxRowView> rows = tx_row_views(txs, address, symbol, own_addresses);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TxRowView& row = rows[i];
        // The row index as ID keeps each row's "複製" and "交易↗" buttons distinct.
        ImGui::PushID(static_cast<int>(i));
        ui::card({.fill = row.suspicious ? zq_theme::WIDGET_BG : zq_theme::PAGE_BG,  // suspicious-row fill
                  .margin = ui::margin_all(6),
                  .radius = 4},
                 [&] {
                     tx_row_main(row);
                     tx_row_counterparty(row, chain);
                 });
        ImGui::PopID();
    }
}

}  // namespace

void change_details_window(Layout layout, const ScreenRect& screen, const store::ChangeEvent& event,
                           chains::Chain chain, const TxFetchState& fetch, const std::vector<std::string>& own_addresses) {
    const bool phone = layout == Layout::Phone;
    // On the phone the content is the screen width less 40; on the desktop it is a fixed 720.
    ui::content_width(phone ? screen.width - 40 : 720);
    ui::wrapped(details_heading(event), ui::strong());
    if (!event.note.empty()) ui::wrapped(event.note, details_note_ink(event));
    change_details_links(event.addr, event.txid, chain);
    ImGui::Separator();
    ui::wrapped("這個地址最近的交易（對方地址點「複製」前務必核對頭尾，可疑的標紅色）", zq_theme::ACCENT);
    // A failure takes precedence over a loaded list; anything neither failed nor loaded shows the
    // loading line.
    if (auto failure = fetch_failure(chain, event, fetch)) {
        ui::wrapped("讀不到：" + *failure, zq_theme::WARNING);
    } else if (const auto* loaded = std::get_if<TxLoaded>(&fetch)) {
        if (loaded->txs.empty()) ui::label("沒有交易", zq_theme::WEAK_TEXT);
        // The list scrolls within half the screen height on the phone and 380 on the desktop; with
        // no transactions the area follows "沒有交易" and stays empty.
        ui::fitted_scroll_area("##recent_txs", phone ? screen.height / 2 : 380,
                               [&] { recent_tx_rows(loaded->txs, event.addr, event.sym, own_addresses, chain); });
    } else {
        loading_line();
    }
}

}  // namespace app
