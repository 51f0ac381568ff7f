/*
 * Works out the top bar's texts and query button from the application state, for both layouts to
 * draw. totals_texts picks the caption, the NT$ total, the query line and the price note. A failed
 * price fetch puts its reason in the warning slot. query_button shows the idle or progress text.
 * It also lists the texts whose widest sets the button's width, so the width holds for the longest
 * run the list allows.
 */
#include "app/state/top_bar_model.h"

#include <algorithm>

#include "app/state/app_query.h"
#include "app/state/valuation.h"
#include "chains/texts.h"

namespace app {

namespace {

// Used only to bound a run's task count when sizing the widest progress text.
constexpr std::size_t MAX_CHAINS_PER_ADDRESS = 3;

}  // namespace

bool has_watch_group(const App& app) { return app.figures.has_watch_group(app); }

TotalsTexts totals_texts(const App& app) {
    TotalsTexts t;
    // Prices count as known once the BitoPro map holds any entry; before that the total shows "—".
    const bool priced = !app.market.bitopro_prices.empty();
    t.caption = has_watch_group(app) ? "我的總資產（不含觀察組）" : "總值";
    // A held coin without a price is left out of the total, which says so rather than pass for
    // the whole.
    const bool incomplete = priced && app.figures.total_unpriced(app);
    t.total = priced ? chains::format_twd(total_value_twd(app)) : "—";
    if (incomplete) t.total += INCOMPLETE_TOTAL_TEXT;
    // A query this session wins; otherwise the line only says stored balances are shown, and it
    // stays empty with neither.
    if (!app.query.last_query.empty()) t.query_line = "上次查詢 " + app.query.last_query;
    else if (!app.records.snapshot.empty()) t.query_line = "顯示的是上次存下的餘額，還沒重新查詢";
    if (app.market.bitopro_error) {
        t.price_error = std::string(PRICE_ERROR_TEXT) + *app.market.bitopro_error;
        t.price_note = "　" + t.price_error;
        t.note_slot = zq_theme::WARNING;
    } else {
        // Without a fetch error, the note is picked in this order: a coin left out, prices known,
        // no prices yet.
        t.price_note = incomplete ? std::string(UNPRICED_NOTE_TEXT)
                       : priced   ? std::string(PRICED_NOTE_TEXT)
                                  : "　台幣價值要查詢後才有（BitoPro 公開報價）";
    }
    return t;
}

QueryButton query_button(const App& app, Layout layout) {
    const bool desktop = layout == Layout::Desktop;
    auto progress_text = [desktop](const std::string& done, const std::string& total) {
        return desktop ? "查詢中 " + done + "/" + total + "…" : done + "/" + total;
    };
    const std::string idle = desktop ? "🔄 立即查詢" : "🔄 查詢";
    // A run has one task per chain an address is valid on, three at most (the EVM chains).
    const std::size_t longest = std::max(app.query.progress_total, MAX_CHAINS_PER_ADDRESS * app.records.addresses.size());
    const std::string eights(std::to_string(longest).size(), '8');
    QueryButton b{idle, !app.records.addresses.empty(), {idle, progress_text(eights, eights)}};
    if (run_in_flight(app.query)) {
        b.text = progress_text(std::to_string(app.query.progress_done), std::to_string(app.query.progress_total));
        b.enabled = false;
        // The shown progress joins the width texts, so a run larger than the estimate still fits.
        b.width_texts.push_back(b.text);
    }
    return b;
}

}  // namespace app
