/*
 * Values held coins in NT$ from BitoPro prices and formats prices and 24-hour changes for display.
 * A price comes from the price map under the symbol's TWD key. A coin's value is price × amount ÷
 * 10^decimals. for_each_held_coin finds an address's nonzero balances in the snapshot and returns
 * them in chain and coin-table order; address_value_twd sums them. The total comes from the cached
 * figures. snapshot_holdings_next walks one chain's coin rows, resuming from its saved position on
 * each call.
 */
#include "app/state/valuation.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "chains/address.h"
#include "chains/texts.h"
#include "store/snapshot.h"

namespace app {

namespace {

std::string fixed(double x, int decimals) {
    // 512 bytes hold the largest finite double printed with up to 12 decimals, the most
    // format_price asks for.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
    return buf;
}

// "1234.50" → "1,234.50".
std::string group_thousands(const std::string& text) {
    // With no dot the whole text is grouped and nothing is appended.
    auto dot = text.find('.');
    std::string grouped = chains::group_digits(std::string_view(text).substr(0, dot));
    return dot == std::string::npos ? grouped : grouped + text.substr(dot);
}

}  // namespace

std::optional<double> price_twd(const chains::PriceMap& bitopro, std::string_view symbol) {
    auto it = bitopro.find(chains::twd_price_key(symbol));
    // A symbol with no quote gives none; a listed price, zero included, is returned as listed.
    if (it == bitopro.end()) return std::nullopt;
    return it->second;
}

std::optional<double> price_twd(const App& app, std::string_view symbol) {
    return price_twd(app.market.bitopro_prices, symbol);
}

const chains::AddressClass& address_class(const App& app, std::string_view addr) {
    return app.address_classes.classify(addr);
}

double coin_value_twd(double price, base::i128 amount, std::uint32_t decimals) {
    // The amount becomes a double, so amounts beyond 2^53 are rounded before scaling.
    return coin_value_twd(price, static_cast<double>(amount), decimals);
}

double coin_value_twd(double price, double amount, std::uint32_t decimals) {
    // E.g. price 30, amount 1,500,000 with 6 decimals: 1.5 coins, NT$45.
    return price * (amount / std::pow(10.0, static_cast<double>(decimals)));
}

void for_each_held_coin(const App& app, std::string_view addr,
                        const std::function<void(const chains::CoinRow&, base::i128)>& held) {
    const chains::AddressClass& cls = address_class(app, addr);
    // An address whose class is not ok yields nothing.
    if (!cls.ok()) return;
    // The address's keys "{addr}|{chain key}|{symbol}" are neighbours in the snapshot: one search
    // finds them all. Each lands on its coin row; the rows are then visited in chain and
    // coin-table order.
    std::string prefix(addr);
    prefix += '|';
    std::vector<const store::SnapshotValue*> found;
    std::vector<std::size_t> first_row;  // index in `found` of each chain's first coin row
    // E.g. chains with 2 and 3 coin rows give first_row {0, 2} and five slots in `found`, each
    // null until a key fills it.
    for (chains::Chain chain : cls.chains) {
        first_row.push_back(found.size());
        found.resize(found.size() + chains::coin_rows(chain).size(), nullptr);
    }
    const store::Snapshot& snapshot = app.records.snapshot;
    for (auto it = snapshot.lower_bound(prefix); it != snapshot.end(); ++it) {
        // The map keeps an address's keys under their "{addr}|" part: the rest is what follows.
        const auto [entry_key, value] = *it;
        // Keys are sorted, so the first key outside the prefix ends the address's run.
        if (entry_key.head() != prefix) break;
        const std::string_view rest = entry_key.rest();
        for (std::size_t c = 0; c < cls.chains.size(); ++c) {
            const std::string_view key = chains::chain_key(cls.chains[c]);
            // The '|' check keeps a chain key that only begins another chain's key from matching.
            if (rest.size() <= key.size() || !rest.starts_with(key) || rest[key.size()] != '|') continue;
            const std::string_view symbol = rest.substr(key.size() + 1);
            const auto rows = chains::coin_rows(cls.chains[c]);
            for (std::size_t r = 0; r < rows.size(); ++r)
                if (rows[r].symbol == symbol) found[first_row[c] + r] = &value;
        }
    }
    for (std::size_t c = 0; c < cls.chains.size(); ++c) {
        const auto rows = chains::coin_rows(cls.chains[c]);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const store::SnapshotValue* value = found[first_row[c] + r];
            if (!value) continue;
            auto amount = store::snapshot_value_amount(*value);
            // Missing slots, unreadable amounts and zero balances are skipped, so `held` sees only
            // coins actually held.
            if (amount && *amount != 0) held(rows[r], *amount);
        }
    }
}

double holding_value_twd(const App& app, const chains::CoinRow& row, base::i128 amount) {
    auto price = price_twd(app, row.symbol);
    // A coin without a price adds 0; totals_texts marks such a total incomplete.
    return price ? coin_value_twd(*price, amount, row.decimals) : 0.0;
}

double address_value_twd(const App& app, std::string_view addr) {
    double sum = 0.0;
    // A zero balance adds nothing (prices are finite): only held coins are priced.
    for_each_held_coin(app, addr, [&](const chains::CoinRow& row, base::i128 amount) {
        sum += holding_value_twd(app, row, amount);
    });
    return sum;
}

double total_value_twd(const App& app) { return app.figures.total_twd(app); }

std::optional<SnapshotHolding> snapshot_holdings_next(SnapshotHoldings& l) {
    if (!l.app) return std::nullopt;
    auto rows = chains::coin_rows(l.chain);
    while (l.position < rows.size()) {
        // The position moves on before anything returns, so the next call starts at the following
        // row.
        const chains::CoinRow& row = rows[l.position++];
        std::string key = store::snapshot_key(l.addr, chains::chain_key(l.chain), row.symbol);
        auto amount = store::snapshot_amount(l.app->records.snapshot, key);
        // A zero balance is skipped (and counted in `hidden` when given) unless show_zero is set.
        // A missing amount is still returned, with none as its amount.
        if (amount && *amount == 0 && !l.app->records.settings.show_zero) {
            if (l.hidden) ++*l.hidden;
            continue;
        }
        return SnapshotHolding{std::move(key), std::string(row.symbol), row.decimals, amount};
    }
    return std::nullopt;
}

std::string format_price(double x) {
    // Zero, negative and NaN all show as "0".
    if (!(x > 0.0)) return "0";
    if (x >= 1000.0) return group_thousands(fixed(x, 2));
    if (x >= 1.0) return fixed(x, 4);
    // Small prices keep about four significant digits: 0.00123 gives floor(2.91) + 4 = 6 decimals,
    // "0.001230". The count is capped at 12 for tiny values.
    int d = std::min(12, static_cast<int>(std::floor(-std::log10(x))) + 4);
    return fixed(x, d);
}

ChangeLabel change_24h_text(double change) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+.2f%%", change);
    // Changes of at most 0.005 either way get no arrow and the weak slot; 0.3 gives "▲+0.30%" in
    // the success slot.
    if (change > 0.005) return {std::string("▲") + buf, zq_theme::SUCCESS};
    if (change < -0.005) return {std::string("▼") + buf, zq_theme::ERROR};
    return {buf, zq_theme::WEAK_TEXT};
}

}  // namespace app
