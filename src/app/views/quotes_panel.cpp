#include "app/views/quotes_panel.h"

#include <imgui.h>

#include <algorithm>

#include "app/state/launch_options.h"
#include "app/state/valuation.h"
#include "app/widgets/widgets.h"
#include "base/ascii.h"
#include "base/join.h"
#include "chains/chain.h"
#include "chains/prices_feed.h"
#include "chains/texts.h"

namespace app {

namespace {

constexpr std::string_view DASH = "—";
constexpr std::string_view HEADER_HOVER = "24h＝24 小時漲跌（對 USDT 的交易對；USDT 自己看對台幣）。漲綠跌紅";
constexpr std::string_view SOURCE_HOVER = "Bito＝BitoPro；幣安＝幣安公開報價；換算＝BitoPro 台幣價 ÷ USDT 台幣價";

}  // namespace

const std::vector<std::string_view>& held_coins(const App& app) { return app.figures.held_coins(app); }

std::vector<std::string_view> shown_coins(const App& app) {
    if (app.view.show_all_coins) return {chains::MARKET_COINS.begin(), chains::MARKET_COINS.end()};
    return held_coins(app);
}

namespace {

// The source as the table writes it: "BitoPro" → "Bito", "台幣價換算" → "換算", others unchanged.
std::string_view short_source(std::string_view label) {
    if (label == "BitoPro") return "Bito";
    if (label == "台幣價換算") return "換算";
    return label;
}

// The NT$ price cell: "NT$ 2,345,679" (whole, grouped) from 1000 up, else "NT$ 31.5000".
std::string twd_price_text(double price) {
    if (price >= 1000) return "NT$ " + chains::format_twd(price).substr(std::string_view("NT$").size());
    return "NT$ " + format_price(price);
}

}  // namespace

QuoteRow quote_row(const Market& market, std::string_view symbol) {
    QuoteRow row;
    row.symbol = std::string(symbol);
    row.usdt = std::string(DASH);
    if (auto q = chains::usdt_quote(symbol, market.bitopro_prices, market.binance_prices)) {
        row.usdt = format_price(q->price);
        row.source = std::string(short_source(q->source));
    }
    if (auto s = chains::change_24h_source(symbol, market.bitopro_stats, market.binance_stats)) {
        row.change = QuoteChange{s->stats.change, "24 小時最高 " + format_price(s->stats.high) + "　最低 " +
                                                      format_price(s->stats.low) + "\n漲跌來源：" +
                                                      std::string(s->source)};
    }
    auto twd = price_twd(market.bitopro_prices, symbol);
    row.twd = twd ? twd_price_text(*twd) : std::string(DASH);
    return row;
}

namespace {

std::vector<QuoteRow> quote_rows(const App& app) {
    std::vector<QuoteRow> rows;
    for (std::string_view coin : shown_coins(app)) rows.push_back(quote_row(app.market, coin));
    return rows;
}

}  // namespace

std::vector<SourceGroup> source_groups(const std::vector<QuoteRow>& rows) {
    std::vector<SourceGroup> groups;
    for (const QuoteRow& row : rows) {
        if (row.source.empty()) continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const SourceGroup& g) { return g.label == row.source; });
        if (it == groups.end()) it = groups.insert(groups.end(), SourceGroup{row.source, {}});
        it->symbols.push_back(row.symbol);
    }
    return groups;
}

std::string source_line(const std::vector<SourceGroup>& groups) {
    if (groups.empty()) return {};
    std::vector<std::string> parts;
    for (const SourceGroup& g : groups)
        parts.push_back((g.label == "Bito" ? std::string("BitoPro") : g.label) + "：" + base::join(g.symbols, "、"));
    return "來源　" + base::join(parts, "；");
}

std::vector<QuoteNote> no_price_notes(const Market& market) {
    if (!market.bitopro_prices.empty() || !market.binance_prices.empty()) return {};
    // Failed fetches say so: prices "after a query" would promise what the last query could not give.
    std::vector<QuoteNote> notes;
    if (market.bitopro_error) notes.push_back({"BitoPro 報價讀不到（" + *market.bitopro_error + "）", zq_theme::WARNING});
    if (market.binance_error) notes.push_back({"幣安報價讀不到（" + *market.binance_error + "）", zq_theme::WARNING});
    if (notes.empty())
        notes.push_back({"查詢後會顯示各幣對 USDT、台幣的價格（BitoPro、幣安公開報價）", zq_theme::WEAK_TEXT});
    return notes;
}

namespace {

std::string binance_failed_text(std::string_view reason) { return "幣安報價讀不到（" + std::string(reason) + "），只用 BitoPro"; }

// "1 USDT ＝ NT$ {}　（BitoPro）" when BitoPro has the pair.
std::optional<std::string> usdt_twd_text(const Market& market) {
    auto it = market.bitopro_prices.find("usdt_twd");
    if (it == market.bitopro_prices.end()) return std::nullopt;
    return "1 USDT ＝ NT$ " + format_price(it->second) + "　（BitoPro）";
}

struct EthBtc {
    std::string price;              // "1 ETH ＝ {} BTC"
    std::optional<double> change;   // 24-hour change in percent
    std::string source;             // "（{}）"
};

std::optional<EthBtc> eth_btc(const Market& market) {
    auto q = chains::eth_btc_quote(market.bitopro_prices, market.binance_prices);
    if (!q) return std::nullopt;
    EthBtc line;
    line.price = "1 ETH ＝ " + format_price(q->price) + " BTC";
    if (auto s = chains::eth_btc_stats(market.bitopro_stats, market.binance_stats)) line.change = s->change;
    line.source = "（" + std::string(q->source) + "）";
    return line;
}

}  // namespace

// ---------------------------------------------------------------- drawing

namespace {

constexpr std::string_view ALL_COINS = "全部幣", ALL_COINS_HOVER = "沒勾＝只列清單裡有餘額的幣（加上 BTC、ETH）",
                           CHANGE_NOTE = "24h＝24 小時漲跌，漲綠跌紅";

void all_coins_checkbox(bool& show_all_coins) { ui::checkbox(ALL_COINS, show_all_coins, ALL_COINS_HOVER); }

// Heading (desktop only) and the checkbox.
void quotes_header(bool& show_all_coins, Layout layout) {
    if (layout == Layout::Phone) {
        all_coins_checkbox(show_all_coins);
        return;
    }
    ui::label("行情", ui::strong(ui::size::SECTION), zq_theme::ACCENT);
    const ui::RowItem box{ui::checkbox_size("全部幣"), [&] { all_coins_checkbox(show_all_coins); }};
    ui::right_to_left({&box, 1});
}

void eth_btc_line(const EthBtc& line) {
    std::vector<ui::RowItem> items;
    items.push_back({ui::text_size(line.price), [&] { ui::label(line.price, zq_theme::TEXT); }});
    if (line.change) {
        const ChangeLabel text = change_24h_text(*line.change);
        items.push_back({ui::text_size(text.text, ui::sized(ui::size::CHANGE)),
                         [&] { change_24h_label(*line.change, ui::size::CHANGE); }});
    }
    items.push_back({ui::text_size(line.source), [&] { ui::label(line.source, zq_theme::TEXT); }});
    ui::wrap_row(items);
}

constexpr std::string_view HEADS[] = {"幣", "對 USDT", "24h", "台幣", "來源"};
// 9 points between columns and 2 between rows: half of each on either side of a cell.
const ImVec2 CELL_PADDING(4.5f, 1.0f);
// Where the table is a little too wide: 3 points between columns.
const ImVec2 TIGHT_CELL_PADDING(1.5f, 1.0f);

// The table's width with its first `columns` columns.
float quotes_grid_width(const std::vector<QuoteRow>& rows, int columns, ImVec2 padding = CELL_PADDING) {
    const ui::TextStyle note = ui::sized(ui::size::NOTE);
    float total = 0;
    for (int c = 0; c < columns; ++c) {
        float widest = ui::text_size(HEADS[c], note).x;
        for (const QuoteRow& row : rows) {
            switch (c) {
                case 0: widest = std::max(widest, ui::text_size(row.symbol, ui::strong()).x); break;
                case 1: widest = std::max(widest, ui::text_size(row.usdt, ui::mono()).x); break;
                case 2: {
                    const std::string text = row.change ? change_24h_text(row.change->percent).text : std::string(DASH);
                    widest = std::max(widest, ui::text_size(text, row.change ? note : ui::TextStyle{}).x);
                    break;
                }
                case 3: widest = std::max(widest, ui::text_size(row.twd).x); break;
                default: widest = std::max(widest, ui::text_size(row.source, note).x); break;
            }
        }
        total += widest + 2 * padding.x;
    }
    return total;
}

// The table's columns at a width: the phone's four; the desktop's five, or four (the source
// column left out, the sources then in one line under the table) when five do not fit.
int quotes_grid_columns(const std::vector<QuoteRow>& rows, Layout layout, float width) {
    if (layout == Layout::Phone) return 4;
    return quotes_grid_width(rows, 5) <= width ? 5 : 4;
}

// Header row and one row per coin, in the first `columns` columns; as wide as the room, or
// `width` when given; `tight` puts the columns closer together.
void quotes_grid(const std::vector<QuoteRow>& rows, int columns, float width = 0, bool tight = false) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, tight ? TIGHT_CELL_PADDING : CELL_PADDING);
    const bool open = ImGui::BeginTable("##quotes_grid", columns, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit,
                                        ImVec2(width, 0));
    ImGui::PopStyleVar();
    if (!open) return;
    const ui::TextStyle note = ui::sized(ui::size::NOTE);
    ImGui::TableNextRow();
    for (int c = 0; c < columns; ++c) {
        ImGui::TableNextColumn();
        ui::label(HEADS[c], note, zq_theme::WEAK_TEXT);
        ui::hover_text(HEADER_HOVER);
    }
    for (const QuoteRow& row : rows) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ui::label(row.symbol, ui::strong());
        ImGui::TableNextColumn();
        ui::label(row.usdt, ui::mono());
        ImGui::TableNextColumn();
        if (row.change) {
            change_24h_label(row.change->percent, ui::size::NOTE);
            ui::hover_text(row.change->hover);
        } else {
            ui::label(DASH, zq_theme::WEAK_TEXT);
        }
        ImGui::TableNextColumn();
        ui::label(row.twd);
        if (columns > 4) {
            ImGui::TableNextColumn();
            ui::label(row.source, note, zq_theme::WEAK_TEXT);
            ui::hover_text(SOURCE_HOVER);
        }
    }
    ImGui::EndTable();
}

// The table where it fits, closer together where that is enough; where even without the source
// column it does not, in an area that scrolls sideways, so that no price is cut off.
void fitted_quotes_grid(const std::vector<QuoteRow>& rows, int columns) {
    const float room = ImGui::GetContentRegionAvail().x;
    const float width = quotes_grid_width(rows, columns);
    if (width <= room) {
        quotes_grid(rows, columns);
        return;
    }
    if (quotes_grid_width(rows, columns, TIGHT_CELL_PADDING) <= room) {
        quotes_grid(rows, columns, 0, true);
        return;
    }
    // The area is as tall as the table was when last drawn, and the scroll bar under it.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID("##quotes_grid_height");
    const float table_height = storage->GetFloat(key, ImGui::GetFrameHeight() * static_cast<float>(rows.size() + 1));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const bool shown = ImGui::BeginChild("##quotes_scroll", ImVec2(room, table_height + ImGui::GetStyle().ScrollbarSize),
                                         false, ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    if (shown) {
        quotes_grid(rows, columns, width);
        storage->SetFloat(key, ImGui::GetItemRectSize().y);
    }
    ImGui::EndChild();
}

}  // namespace

void quotes_panel(App& app) {
    const Layout layout = active_layout();
    quotes_header(app.view.show_all_coins, layout);
    const std::vector<QuoteNote> notes = no_price_notes(app.market);
    if (!notes.empty()) {
        for (const QuoteNote& n : notes) ui::wrapped(n.text, ui::sized(ui::size::NOTE), n.slot);
        return;
    }
    if (auto usdt = usdt_twd_text(app.market)) ui::wrapped(*usdt, zq_theme::TEXT);
    if (auto line = eth_btc(app.market)) eth_btc_line(*line);
    const std::vector<QuoteRow> rows = quote_rows(app);
    const int columns = quotes_grid_columns(rows, layout, ImGui::GetContentRegionAvail().x);
    fitted_quotes_grid(rows, columns);
    const ui::TextStyle small = ui::sized(ui::size::SMALL);
    // Without the source column the sources stand in one line under the table.
    if (columns < 5) {
        const std::string sources = source_line(source_groups(rows));
        if (!sources.empty()) ui::wrapped(sources, small, zq_theme::WEAK_TEXT);
    }
    ui::wrapped(CHANGE_NOTE, small, zq_theme::WEAK_TEXT);
    if (app.market.binance_error)
        ui::wrapped(binance_failed_text(*app.market.binance_error), small, zq_theme::WEAK_TEXT);
}

std::string quotes_panel_texts() {
    // A market where every coin has a price and a 24-hour change from each source in turn: the
    // rows, the lines above the table and the sources under it.
    std::string out;
    for (int source = 0; source < 3; ++source) {
        Market market;
        for (std::string_view coin : chains::MARKET_COINS) {
            const std::string lower = base::ascii_lower(coin);
            const chains::QuoteStats stats{1.5, 2.0, 1.0};
            if (source == 0) {
                market.bitopro_prices[lower + "_usdt"] = 1.0;
                market.bitopro_stats[lower + "_usdt"] = stats;
            } else if (source == 1) {
                market.binance_prices[std::string(coin) + "USDT"] = 1.0;
                market.binance_stats[std::string(coin) + "USDT"] = stats;
            }
            market.bitopro_prices[lower + "_twd"] = 1234.5;
        }
        std::vector<QuoteRow> rows;
        for (std::string_view coin : chains::MARKET_COINS) rows.push_back(quote_row(market, coin));
        for (const QuoteRow& row : rows) {
            out += row.usdt + row.source + row.twd;
            if (row.change) out += row.change->hover;
        }
        out += source_line(source_groups(rows));
        if (auto usdt = usdt_twd_text(market)) out += *usdt;
        if (auto line = eth_btc(market)) out += line->price + line->source;
    }
    for (double change : {1.0, -1.0, 0.0}) out += change_24h_text(change).text;
    for (std::string_view text : HEADS) out += text;
    for (std::string_view text : {DASH, HEADER_HOVER, SOURCE_HOVER, ALL_COINS, ALL_COINS_HOVER, CHANGE_NOTE}) out += text;
    out += binance_failed_text("");
    return out;
}

}  // namespace app
