/*
 * Builds an address card for either layout: for each chain the address classifies to, the
 * snapshot's holdings become rows with amount, unconfirmed part, NT$ value and latest change, and
 * a failed last query adds an error row after them. A held coin without a price marks the card's
 * value as incomplete. Group header texts are formatted here too.
 */
#include "app/state/card_model.h"

#include <span>
#include <string_view>
#include <utility>

#include "app/state/valuation.h"
#include "chains/texts.h"

namespace app {

namespace {

// "最近變動 +1.5　2024-05-01 12:00" (with "　⚠ 疑似粉塵" for dust) and its palette slot.
SlotText latest_change_text(const store::ChangeEvent& e) {
    std::string text = "最近變動 ";
    if (e.delta > 0) text += "+";
    text += chains::format_amount(e.delta, e.dec) + "\u3000" + e.time;
    if (e.dust) text += "\u3000⚠ 疑似粉塵";
    // Dust outranks direction: a dust event is ERROR, a rise SUCCESS, and a fall or a zero delta
    // WARNING.
    int slot = e.dust ? zq_theme::ERROR : e.delta > 0 ? zq_theme::SUCCESS : zq_theme::WARNING;
    return {std::move(text), slot};
}

// The rows of the address on each of its chains; `hidden` counts the known zero balances left out.
// `unpriced` is set when a coin held has no NT$ price.
std::vector<HoldingRow> holding_rows(std::span<const chains::Chain> chain_list, const App& app, std::string_view addr,
                                     std::size_t& hidden, bool& unpriced, const LatestEvents& latest) {
    std::vector<HoldingRow> rows;
    for (chains::Chain chain : chain_list) {
        auto error = app.query.task_errors.find(std::make_pair(std::string(addr), chain));
        // `hidden` is passed by pointer and never reset between chains, so it counts the skipped
        // zero balances of the whole card.
        SnapshotHoldings listing{0, std::string(addr), chain, &app, &hidden};
        bool any = false;
        while (auto h = snapshot_holdings_next(listing)) {
            HoldingRow row;
            row.chain = chain;
            // Only a chain's first row carries the chain name; `any` tells the error row below the
            // same.
            row.chain_name = !any;
            row.symbol = h->symbol;
            row.amount = "尚未查詢";
            if (h->amount) {
                row.queried = true;
                row.amount = chains::format_amount(*h->amount, h->decimals);
                if (auto p = app.query.pending_amounts.find(h->key); p != app.query.pending_amounts.end())
                    row.unconfirmed = "（含未確認 " + chains::format_amount(p->second, h->decimals) + "）";
                if (auto price = price_twd(app, h->symbol))
                    row.value = chains::format_twd(coin_value_twd(*price, *h->amount, h->decimals));
                else if (*h->amount != 0)
                    unpriced = true;
            }
            if (const store::ChangeEvent* e = latest.find(h->key)) row.change = latest_change_text(*e);
            rows.push_back(std::move(row));
            any = true;
        }
        // The error row follows the chain's coin rows, so coins already in the snapshot stay
        // listed above the failure.
        if (error != app.query.task_errors.end()) {
            HoldingRow row;
            row.chain = chain;
            row.error_row = true;
            row.chain_name = !any;
            row.error = failed_query_text(error->second);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::optional<std::string> address_value_text(const App& app, std::string_view addr, bool unpriced) {
    // No BitoPro price at all means no value line, rather than a total of zero.
    if (app.market.bitopro_prices.empty()) return std::nullopt;
    std::string text = chains::format_twd(address_value_twd(app, addr));
    if (unpriced) text += INCOMPLETE_TOTAL_TEXT;
    return text;
}

}  // namespace

CardModel card_model(const App& app, const store::AddressEntry& entry, const LatestEvents& latest) {
    CardModel card;
    card.label = entry.label.empty() ? SlotText{"（沒有備註）", zq_theme::WEAK_TEXT} : SlotText{entry.label, zq_theme::TEXT};
    const chains::AddressClass& cls = address_class(app, entry.addr);
    // An address that does not classify gets no chains and so no rows.
    if (cls.ok()) card.chain_list = cls.chains;
    bool unpriced = false;
    card.rows = holding_rows(card.chain_list, app, entry.addr, card.hidden, unpriced, latest);
    card.value = address_value_text(app, entry.addr, unpriced);
    if (card.hidden > 0) card.hidden_text = hidden_rows_text(card.hidden);
    return card;
}

std::string hidden_rows_text(std::size_t hidden) { return "另有 " + std::to_string(hidden) + " 項餘額為 0"; }

std::string failed_query_text(std::string_view reason) { return "這次查詢失敗：" + std::string(reason); }

std::string group_name_text(const GroupRow& row) { return (row.watch ? "👁 " : "📁 ") + row.name; }

std::string address_count_text(std::size_t count) { return std::to_string(count) + " 個地址"; }

// Empty until BitoPro prices come, like a card's value; the incomplete mark comes from the cached
// figures.
std::optional<std::string> group_total_text(const App& app, const GroupRow& row) {
    if (app.market.bitopro_prices.empty()) return std::nullopt;
    std::string text = chains::format_twd(group_total_twd(app, row));
    if (app.figures.group_unpriced(app, row.name)) text += INCOMPLETE_TOTAL_TEXT;
    return text;
}

}  // namespace app
