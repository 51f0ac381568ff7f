// The market quotes: the NT$ rate of USDT, ETH in BTC and the table of the coins the user holds
// (or of every market coin), drawn from the exchanges' last prices. The desktop right panel draws
// it at its top; the phone history page draws it in a collapsing section, without the heading
// and the source column, with the sources in one line under the table instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "zq_theme/palette.h"

namespace app {

// ---- What the section shows (pure) ----

// BTC and ETH, and every market coin that some address (watch groups included) holds a balance
// of other than zero in the snapshot; "USDC.e" counts as USDC. Market order.
const std::vector<std::string_view>& held_coins(const App& app);

// Every market coin with "全部幣" ticked, else the held ones; market order.
std::vector<std::string_view> shown_coins(const App& app);

struct QuoteChange {
    double percent = 0;
    std::string hover;  // "24 小時最高 {}　最低 {}" and "漲跌來源：{}" on two lines
};

// One row of the table; "—" stands for what is not known.
struct QuoteRow {
    std::string symbol;
    std::string usdt;                   // price in USDT
    std::optional<QuoteChange> change;  // 24-hour change
    std::string twd;                    // NT$ price
    std::string source;                 // shortened source of the USDT price, "" without one
};
QuoteRow quote_row(const Market& market, std::string_view symbol);

// The phone's source line: the sources in order of first use with their coins.
struct SourceGroup {
    std::string label;  // shortened
    std::vector<std::string> symbols;
};
std::vector<SourceGroup> source_groups(const std::vector<QuoteRow>& rows);
// "來源　BitoPro：BTC、ETH；換算：BITO"; empty without groups.
std::string source_line(const std::vector<SourceGroup>& groups);

// A line of the section in a palette slot.
struct QuoteNote {
    std::string text;
    zq_theme::Slot slot = zq_theme::WEAK_TEXT;
};

// While neither exchange has given a price: the promise of prices after a query, or, when a
// fetch has failed, what went wrong with each exchange. Empty once any price is known.
std::vector<QuoteNote> no_price_notes(const Market& market);

// ---- Drawing ----

// The whole section; the layout (desktop or phone) is the process's.
void quotes_panel(App& app);

// Every text the panel can show once prices come, for its characters: the window builds their
// glyphs ahead, so that the frame that takes a run's prices waits for none.
std::string quotes_panel_texts();

}  // namespace app
