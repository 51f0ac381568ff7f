// NT$ prices and values read from the application state, and the texts of the quote views.
// Every frame calls these for every card and row: map probes only, no network, no files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "base/int128.h"
#include "chains/address.h"
#include "chains/chain.h"
#include "chains/prices.h"
#include "zq_theme/palette.h"

namespace app {

// After an NT$ total (the whole list's, a group's, an address's) that leaves out a held coin
// without a price: the figure is not all the holder has.
inline constexpr std::string_view INCOMPLETE_TOTAL_TEXT = "（不完整）";

// The NT$ price of a coin in a BitoPro price map; none without a TWD pair.
std::optional<double> price_twd(const chains::PriceMap& bitopro, std::string_view symbol);
std::optional<double> price_twd(const App& app, std::string_view symbol);

// The chains `addr` is valid on, classified once per frame (App::address_classes).
const chains::AddressClass& address_class(const App& app, std::string_view addr);

// NT$ value of a raw amount with its decimals at a price per whole coin.
double coin_value_twd(double price, base::i128 amount, std::uint32_t decimals);
// The same for an amount already a double (a sum of amounts).
double coin_value_twd(double price, double amount, std::uint32_t decimals);

// Calls `held` with each coin row of every chain `addr` is valid on whose snapshot balance is
// not zero, and that balance, in chain and coin-table order.
void for_each_held_coin(const App& app, std::string_view addr,
                        const std::function<void(const chains::CoinRow&, base::i128)>& held);

// NT$ value of a balance of a coin row at its BitoPro price; 0 without a price.
double holding_value_twd(const App& app, const chains::CoinRow& row, base::i128 amount);

// NT$ value of one address over every chain it is valid on; 0 when it classifies on none.
double address_value_twd(const App& app, std::string_view addr);

// NT$ total of the address entries outside watch groups (an address listed twice counts twice).
double total_value_twd(const App& app);

// One holding row of an address card.
struct SnapshotHolding {
    std::string key;  // "{addr}|{chain key}|{symbol}"
    std::string symbol;
    std::uint32_t decimals = 0;
    std::optional<base::i128> amount;  // none when the snapshot has no usable value
};

// Walks the coin rows of one chain for one address. Zero amounts are skipped (and counted in
// `hidden`) unless the setting "show_zero" is on; rows without an amount are always listed.
struct SnapshotHoldings {
    std::size_t position = 0;
    std::string addr;
    chains::Chain chain = chains::Chain::Btc;
    const App* app = nullptr;
    std::size_t* hidden = nullptr;
};

std::optional<SnapshotHolding> snapshot_holdings_next(SnapshotHoldings& listing);

// The quote views' price text: grouped 2 decimals from 1000, 4 from 1, more below 1, "0" for
// zero, negative and not-a-number.
std::string format_price(double x);

// The 24-hour change label: "▲+1.23%" in the success colour, "▼-0.50%" in the error colour,
// "+0.00%" in the weak-text colour; `slot` is the palette slot.
struct ChangeLabel {
    std::string text;
    int slot = zq_theme::WEAK_TEXT;
};
ChangeLabel change_24h_text(double change_percent);

}  // namespace app
