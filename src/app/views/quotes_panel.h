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
std::vector<std::string_view> held_coins(const App& app);

// Every market coin with "全部幣" ticked, else the held ones; market order.
std::vector<std::string_view> shown_coins(const App& app);

// The source as the table writes it: "BitoPro" → "Bito", "台幣價換算" → "換算", others unchanged.
std::string_view short_source(std::string_view label);

// The NT$ price cell: "NT$ 2,345,679" (whole, grouped) from 1000 up, else "NT$ 31.5000".
std::string twd_price_text(double price);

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
QuoteRow quote_row(const App& app, std::string_view symbol);
std::vector<QuoteRow> quote_rows(const App& app);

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
std::vector<QuoteNote> no_price_notes(const App& app);

// "1 USDT ＝ NT$ {}　（BitoPro）" when BitoPro has the pair.
std::optional<std::string> usdt_twd_text(const App& app);

struct EthBtc {
    std::string price;              // "1 ETH ＝ {} BTC"
    std::optional<double> change;   // 24-hour change in percent
    std::string source;             // "（{}）"
};
std::optional<EthBtc> eth_btc(const App& app);

// ---- Drawing ----

// The table's columns at a width: the phone's four; the desktop's five, or four (the source
// column left out, the sources then in one line under the table) when five do not fit.
int quotes_grid_columns(const std::vector<QuoteRow>& rows, bool phone, float width);

// The whole section; the layout (desktop or phone) is the process's.
void quotes_panel(App& app);
// Heading (desktop only) and the checkbox.
void quotes_header(bool& show_all_coins, bool phone);
void all_coins_checkbox(bool& show_all_coins);
// Header row and one row per coin, in the first `columns` columns; as wide as the room, or
// `width` when given; `tight` puts the columns closer together.
void quotes_grid(const std::vector<QuoteRow>& rows, int columns, float width = 0, bool tight = false);
void eth_btc_line(const EthBtc& line);

}  // namespace app
