#include "app/state/list_figures.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "app/state/app_state.h"
#include "app/state/group_rows.h"
#include "app/state/valuation.h"
#include "base/release.h"
#include "chains/chain.h"
#include "store/addresses.h"
#include "store/snapshot.h"

namespace app {

namespace {

std::uint64_t next_version() {
    static std::atomic<std::uint64_t> versions{0};
    return ++versions;
}

constexpr std::uint32_t market_bit(std::size_t position) { return std::uint32_t{1} << position; }
static_assert(chains::MARKET_COINS.size() <= 32);

// The bit of the market coin a coin row counts as (a bridged copy as its original); 0 for a coin
// the market table does not list.
std::uint32_t market_coin_bit(std::string_view row_symbol) {
    const std::string_view symbol = chains::priced_as(row_symbol);
    const auto it = std::find(chains::MARKET_COINS.begin(), chains::MARKET_COINS.end(), symbol);
    return it == chains::MARKET_COINS.end() ? 0 : market_bit(static_cast<std::size_t>(it - chains::MARKET_COINS.begin()));
}

// The place in coin_kinds() of a coin row's coin.
std::uint16_t coin_kind_of(const chains::CoinRow& row) {
    const std::span<const CoinKind> kinds = coin_kinds();
    for (std::size_t k = 0; k < kinds.size(); ++k)
        if (kinds[k].decimals == row.decimals && kinds[k].symbol == row.symbol) return static_cast<std::uint16_t>(k);
    return 0;  // every coin row is one of them
}

}  // namespace

void ListFigures::changed(unsigned inputs) {
    if (inputs & figure_inputs::LIST) list_stale_ = true;
    if (inputs & figure_inputs::SNAPSHOT)
        for (auto& [addr, figures] : addresses_) figures.sums.reset();
    if (inputs & (figure_inputs::LIST | figure_inputs::SNAPSHOT)) amounts_stale_ = true;
    // New prices change no amount: the groups are only valued again.
    if (inputs & figure_inputs::PRICES) values_stale_ = true;
    if (inputs & figure_inputs::EVENTS) events_.changed();
}

void ListFigures::events_added() { events_.added(); }

bool ListFigures::events_trimmed(const App& app, std::size_t count, std::vector<std::string>& changed) {
    return events_.trimmed(app.records.events, count, changed);
}

void ListFigures::balance_changed(std::string_view addr) {
    auto it = addresses_.find(addr);
    std::optional<AddressSums>* known = it != addresses_.end() && it->second.sums ? &it->second.sums : nullptr;
    if (amounts_stale_ || list_stale_) {
        if (known) known->reset();
        return;
    }
    // The sums it added are kept until they are taken out again; changed twice before the next
    // read, its first sums are those to take out.
    auto [waiting, first] = changed_sums_.try_emplace(std::string(addr));
    if (first && known) waiting->second = std::move(*known);
    if (known) known->reset();
}

const ListFigures::AddressSums& ListFigures::address_sums(const App& app, std::string_view addr) {
    auto it = addresses_.find(addr);
    if (it == addresses_.end()) it = addresses_.try_emplace(std::string(addr)).first;
    return sums_of(app, addr, it->second);
}

const ListFigures::AddressSums& ListFigures::sums_of(const App& app, std::string_view addr, AddressFigures& figures) {
    if (figures.sums) return *figures.sums;
    AddressSums& sums = figures.sums.emplace();
    for_each_held_coin(app, addr, [&](const chains::CoinRow& row, base::i128 amount) {
        sums.coins.push_back({amount, coin_kind_of(row)});
        sums.held |= market_coin_bit(row.symbol);
    });
    return sums;
}

void ListFigures::work_out_list(const App& app) {
    if (!list_stale_) return;
    list_stale_ = false;
    amounts_stale_ = true;
    rows_version_ = next_version();
    const std::vector<store::AddressEntry>& addresses = app.records.addresses;
    // The entries by group name first, the names in the order they first appear: one pass over
    // the entries and one look-up per group, whatever the number of groups.
    group_at_.clear();
    group_members_.clear();
    group_of_entry_.assign(addresses.size(), 0);
    // The sums of the addresses listed are kept.
    for (auto& [addr, figures] : addresses_) {
        figures.entries.at.clear();
        figures.entries.seen = 0;
    }
    removals_.clear();
    removed_places_ = 0;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        auto [at, added] = group_at_.try_emplace(addresses[i].group, group_members_.size());
        if (added) group_members_.emplace_back();
        group_members_[at->second].push_back(i);
        group_of_entry_[i] = at->second;
        addresses_[addresses[i].addr].entries.at.push_back(i);
    }
    // An entry is watched when any group of its name is a watch group.
    group_watched_.assign(group_members_.size(), false);
    rows_.clear();
    rows_.reserve(app.records.groups.size());
    any_watch_ = false;
    for (const store::Group& g : app.records.groups) {
        GroupRow row{g.name, g.big, g.watch, {}};
        if (auto it = group_at_.find(g.name); it != group_at_.end()) {
            row.indices = group_members_[it->second];
            if (g.watch) group_watched_[it->second] = true;
        }
        rows_.push_back(std::move(row));
        any_watch_ = any_watch_ || g.watch;
    }
    // An address is someone else's when any of its entries is in a watch group
    // (store::own_addresses): found through the entries of each watched entry's address, without
    // copying the list.
    watched_.assign(addresses.size(), false);
    for (std::size_t i = 0; i < addresses.size(); ++i)
        if (group_watched_[group_of_entry_[i]] && !watched_[i])
            for (std::size_t j : addresses_.find(addresses[i].addr)->second.entries.at) watched_[j] = true;
    work_out_own(app);
    // Addresses that left the list are not kept.
    std::erase_if(addresses_, [](const auto& entry) { return entry.second.entries.at.empty(); });
    rows_removal_.forget();
}

void ListFigures::work_out_own(const App& app, const EntryMoves* moves) {
    const std::vector<store::AddressEntry>& addresses = app.records.addresses;
    std::vector<std::string> own;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::size_t now = moves ? moves->to(i) : i;
        if (now != EntryMoves::GONE && !watched_[now]) own.push_back(addresses[i].addr);
    }
    own_.set(std::move(own));
}

void ListFigures::start_removal() {
    const std::uint64_t from = rows_version_;
    rows_version_ = next_version();
    rows_removal_.start(from, rows_.size(), rows_version_);
}

EntryMoves::EntryMoves(std::span<const std::size_t> positions, std::size_t n)
    : first_(positions.front()), kept_(n - positions.size()), later_(n - first_) {
    for (std::size_t i = first_, next = 0, kept = first_; i < n; ++i) {
        if (next < positions.size() && positions[next] == i) {
            later_[i - first_] = GONE;
            ++next;
        } else {
            later_[i - first_] = kept++;
        }
    }
}

std::vector<std::size_t>::iterator EntryMoves::first_moved(std::vector<std::size_t>& places) const {
    return std::lower_bound(places.begin(), places.end(), first_);
}

void ListFigures::entries_removing(const App& app, std::span<const std::size_t> positions,
                                   std::span<const std::string_view> addrs) {
    if (positions.empty()) return;
    if (list_stale_) {
        // Worked out whole on the next use anyway; their sums go with their keys.
        for (std::string_view addr : addrs) balance_changed(addr);
        return;
    }
    start_removal();
    const EntryMoves moves(positions, app.records.addresses.size());
    // The groups that lose entries, by number.
    std::vector<std::size_t> touched;
    for (std::size_t i : positions) touched.push_back(group_of_entry_[i]);
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    tell_members_gone(moves, touched);
    std::vector<std::size_t> own_gone;  // places in the own texts
    for (std::size_t i = 0, own_at = 0, next = 0; next < positions.size(); ++i) {
        if (i == positions[next]) {
            if (!watched_[i]) own_gone.push_back(own_at);
            ++next;
        }
        if (!watched_[i]) ++own_at;
    }
    const bool own_anew = addresses_losing_entries(moves, positions, addrs);
    groups_losing_entries(moves, touched);
    // Entries kept become one's own, wherever they stand: the texts are then listed anew.
    if (own_anew) work_out_own(app, &moves);
    else own_.take_out(own_gone);
}

void ListFigures::tell_members_gone(const EntryMoves& moves, const std::vector<std::size_t>& touched) {
    for (std::size_t p = 0; p < rows_.size(); ++p) {
        auto number = group_at_.find(rows_[p].name);
        if (number == group_at_.end() || !std::binary_search(touched.begin(), touched.end(), number->second)) continue;
        std::vector<std::size_t>& members = group_members_[number->second];
        std::vector<std::size_t> now;  // places in the row's indices
        for (auto k = moves.first_moved(members); k != members.end(); ++k)
            if (moves.gone(*k)) now.push_back(static_cast<std::size_t>(k - members.begin()));
        rows_removal_.members_go(p, now);
    }
}

bool ListFigures::addresses_losing_entries(const EntryMoves& moves, std::span<const std::size_t> positions,
                                           std::span<const std::string_view> addrs) {
    // Each address's entries that go take out the sums they added (those they had when last
    // read, which an address whose balances changed since keeps aside); its keys go too, so
    // that an address with entries left is counted again, and one with none is forgotten (its
    // look-ups freed elsewhere). One look-up an address finds its entries and its sums.
    bool own_anew = false;
    std::vector<Entries*> kept_entries;  // of the addresses that keep entries
    std::vector<base::TextMap<AddressFigures>::node_type> addresses_gone;
    std::vector<base::TextMap<std::optional<AddressSums>>::node_type> waiting_gone;
    for (std::string_view addr : addrs) {
        auto figures = addresses_.find(addr);
        if (figures == addresses_.end() || figures->second.entries.at.empty()) continue;
        std::vector<std::size_t>& at = current_entries(figures->second.entries);
        std::optional<AddressSums>& known = figures->second.sums;
        auto waiting = changed_sums_.find(addr);
        if (!amounts_stale_) {
            const AddressSums* added = waiting != changed_sums_.end() ? (waiting->second ? &*waiting->second : nullptr)
                                       : known                    ? &*known
                                                                  : nullptr;
            for (std::size_t i : at) {
                if (!moves.gone(i) || !added) continue;
                count_held(*added, -1);
                add_amounts(*added, group_of_entry_[i], -1);
            }
        }
        std::erase_if(at, [&](std::size_t i) { return moves.gone(i); });
        if (at.empty()) {
            if (waiting != changed_sums_.end()) waiting_gone.push_back(changed_sums_.extract(waiting));
            addresses_gone.push_back(addresses_.extract(figures));
            continue;
        }
        kept_entries.push_back(&figures->second.entries);
        // As balance_changed: the sums its entries kept added are taken out when next read.
        if (!amounts_stale_ && waiting == changed_sums_.end()) changed_sums_.emplace(std::string(addr), std::move(known));
        known.reset();
        // Its watch-group entry gone, an address listed in an ordinary group too is one's own.
        if (!watched_[at.front()]) continue;
        const bool still =
            std::any_of(at.begin(), at.end(), [&](std::size_t i) { return group_watched_[group_of_entry_[i]]; });
        if (still) continue;
        for (std::size_t i : at) watched_[i] = false;
        own_anew = true;
    }
    if (!amounts_stale_) values_stale_ = true;  // a group's value is a dozen products: all are valued again
    base::release_elsewhere(std::move(waiting_gone));
    // Every place after the first that goes moves up: the entries of these addresses now, those
    // of the other addresses when next read. Once the removals outnumber the entries, the list
    // is worked out whole instead.
    removals_.emplace_back(positions.begin(), positions.end());
    removed_places_ += positions.size();
    for (Entries* entries : kept_entries) current_entries(*entries);
    if (removed_places_ > moves.kept() + 64) list_stale_ = true;
    base::release_elsewhere(std::move(addresses_gone));
    return own_anew;
}

void ListFigures::groups_losing_entries(const EntryMoves& moves, const std::vector<std::size_t>& touched) {
    for (std::size_t g = 0; g < group_members_.size(); ++g) {
        std::vector<std::size_t>& members = group_members_[g];
        const auto from = moves.first_moved(members);
        if (std::binary_search(touched.begin(), touched.end(), g))
            members.erase(std::remove_if(from, members.end(), [&](std::size_t i) { return moves.gone(i); }), members.end());
        for (auto i = from; i != members.end(); ++i) *i = moves.to(*i);
    }
    // A name no entry has any more has no group number (as when worked out afresh); its
    // number stays unused, with nothing in it, until the list is worked out whole.
    for (std::size_t g : touched) {
        if (!group_members_[g].empty()) continue;
        std::erase_if(group_at_, [g](const auto& entry) { return entry.second == g; });
    }
    for (GroupRow& row : rows_) {
        auto number = group_at_.find(row.name);
        if (number == group_at_.end()) row.indices.clear();
        else row.indices = group_members_[number->second];
    }
    std::size_t kept = moves.first();
    for (std::size_t i = moves.first(); i < group_of_entry_.size(); ++i) {
        if (moves.gone(i)) continue;
        group_of_entry_[kept] = group_of_entry_[i];
        watched_[kept] = watched_[i];
        ++kept;
    }
    group_of_entry_.resize(kept);
    watched_.resize(kept);
}

void ListFigures::groups_removed(const App& app, std::string_view name) {
    if (list_stale_) return;
    if (group_at_.contains(name)) {
        // Entries still name it: whether they are watched may change with it.
        list_stale_ = true;
        return;
    }
    start_removal();
    std::vector<std::size_t> now;
    for (std::size_t p = 0; p < rows_.size(); ++p)
        if (rows_[p].name == name) now.push_back(p);
    rows_removal_.rows_go(now, name);
    std::erase_if(rows_, [&](const GroupRow& row) { return row.name == name; });
    any_watch_ = std::any_of(app.records.groups.begin(), app.records.groups.end(), [](const store::Group& g) { return g.watch; });
}

const RowsRemoval* ListFigures::last_removal(const App& app) {
    work_out_list(app);
    return rows_removal_.last(rows_version_);
}

void ListFigures::work_out_sums(const App& app) {
    work_out_list(app);
    const std::size_t coins = coin_kinds().size();
    std::vector<std::size_t> groups;  // whose amounts changed
    if (amounts_stale_) {
        amounts_stale_ = false;
        values_stale_ = true;
        changed_sums_.clear();
        held_counts_.fill(0);
        group_amounts_.assign(group_members_.size() * coins, AmountSum{});
        const std::vector<store::AddressEntry>& addresses = app.records.addresses;
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const AddressSums& sums = address_sums(app, addresses[i].addr);
            count_held(sums, 1);
            add_amounts(sums, group_of_entry_[i], 1);
        }
    } else if (!changed_sums_.empty()) {
        // Balances of a few addresses changed: their entries' coins are counted again, and the
        // amounts of their groups moved by what changed.
        for (auto& [addr, before] : changed_sums_) {
            auto figures = addresses_.find(addr);
            if (figures == addresses_.end() || figures->second.entries.at.empty()) continue;
            const AddressSums& now = sums_of(app, addr, figures->second);
            for (std::size_t i : current_entries(figures->second.entries)) {
                if (before) {
                    count_held(*before, -1);
                    add_amounts(*before, group_of_entry_[i], -1);
                }
                count_held(now, 1);
                add_amounts(now, group_of_entry_[i], 1);
                groups.push_back(group_of_entry_[i]);
            }
        }
        changed_sums_.clear();
        std::sort(groups.begin(), groups.end());
        groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    }
    if (values_stale_) {
        values_stale_ = false;
        group_totals_.assign(group_members_.size(), 0.0);
        group_unpriced_.assign(group_members_.size(), false);
        groups.resize(group_members_.size());
        for (std::size_t g = 0; g < groups.size(); ++g) groups[g] = g;
    } else if (groups.empty()) {
        return;
    }
    // A group's total is its amounts valued coin by coin in one order: kept or worked out
    // afresh, the same amounts give the same sums (the amounts are whole numbers).
    const std::span<const CoinKind> kinds = coin_kinds();
    std::vector<std::optional<double>> prices(coins);
    for (std::size_t k = 0; k < coins; ++k) prices[k] = price_twd(app, kinds[k].symbol);
    for (std::size_t g : groups) {
        double sum = 0;
        bool unpriced = false;
        for (std::size_t k = 0; k < coins; ++k) {
            const AmountSum& amount = group_amounts_[g * coins + k];
            if (amount.zero()) continue;
            if (prices[k]) sum += coin_value_twd(*prices[k], amount.as_double(), kinds[k].decimals);
            else unpriced = true;
        }
        group_totals_[g] = sum;
        group_unpriced_[g] = unpriced;
    }
    total_ = 0;
    total_unpriced_ = false;
    for (std::size_t g = 0; g < group_totals_.size(); ++g)
        if (!group_watched_[g]) {
            total_ += group_totals_[g];
            total_unpriced_ = total_unpriced_ || group_unpriced_[g];
        }
    held_.clear();
    for (std::size_t k = 0; k < chains::MARKET_COINS.size(); ++k)
        if (k < 2 || held_counts_[k] > 0) held_.push_back(chains::MARKET_COINS[k]);  // BTC and ETH are always listed
}

void ListFigures::add_amounts(const AddressSums& sums, std::size_t group, int step) {
    AmountSum* amounts = group_amounts_.data() + group * coin_kinds().size();
    for (const AddressSums::Held& h : sums.coins) {
        if (step > 0) amounts[h.coin].add(h.amount);
        else amounts[h.coin].take(h.amount);
    }
}

void ListFigures::count_held(const AddressSums& sums, int step) {
    for (std::size_t k = 0; k < chains::MARKET_COINS.size(); ++k)
        if (sums.held & market_bit(k)) held_counts_[k] += step;
}

const std::vector<GroupRow>& ListFigures::group_rows(const App& app) {
    work_out_list(app);
    // Rows kept from before the list shrank without its change marked (changed(LIST)) would send
    // every view to entries that are gone: stopped here, before anything reads freed memory.
    if (group_of_entry_.size() > app.records.addresses.size()) {
        std::fputs("ambervane: the address list changed without telling the figures\n", stderr);
        std::abort();
    }
    return rows_;
}

bool ListFigures::has_watch_group(const App& app) {
    work_out_list(app);
    return any_watch_;
}

std::span<const std::size_t> ListFigures::entries_of(const App& app, std::string_view addr) {
    work_out_list(app);
    auto it = addresses_.find(addr);
    if (it == addresses_.end()) return {};
    return current_entries(it->second.entries);
}

std::vector<std::size_t>& ListFigures::current_entries(Entries& entries) {
    for (; entries.seen < removals_.size(); ++entries.seen) {
        const std::vector<std::size_t>& removed = removals_[entries.seen];
        for (std::size_t& i : entries.at)
            i -= static_cast<std::size_t>(std::lower_bound(removed.begin(), removed.end(), i) - removed.begin());
    }
    return entries.at;
}

const std::vector<std::string>& ListFigures::own_addresses(const App& app) {
    work_out_list(app);
    return own_.texts();
}

std::shared_ptr<const std::vector<std::string>> ListFigures::shared_own_addresses(const App& app) {
    work_out_list(app);
    return own_.share();
}

double ListFigures::total_twd(const App& app) {
    work_out_sums(app);
    return total_;
}

bool ListFigures::total_unpriced(const App& app) {
    work_out_sums(app);
    return total_unpriced_;
}

double ListFigures::group_total_twd(const App& app, std::string_view name) {
    work_out_sums(app);
    auto it = group_at_.find(name);
    return it == group_at_.end() ? 0.0 : group_totals_[it->second];
}

bool ListFigures::group_unpriced(const App& app, std::string_view name) {
    work_out_sums(app);
    auto it = group_at_.find(name);
    return it != group_at_.end() && group_unpriced_[it->second];
}

std::span<const AmountSum> ListFigures::group_amounts(const App& app, std::string_view name) {
    work_out_sums(app);
    auto it = group_at_.find(name);
    if (it == group_at_.end()) return {};
    const std::size_t coins = coin_kinds().size();
    return std::span<const AmountSum>(group_amounts_).subspan(it->second * coins, coins);
}

const std::vector<std::string_view>& ListFigures::held_coins(const App& app) {
    work_out_sums(app);
    return held_;
}

std::uint64_t ListFigures::rows_version(const App& app) {
    work_out_list(app);
    return rows_version_;
}

std::uint64_t ListFigures::first_event_number(const App& app) { return events_.first_number(app.records.events); }

std::uint64_t ListFigures::events_version(const App& app) { return events_.version(app.records.events); }

const LatestEvents& ListFigures::latest_events(const App& app) { return events_.latest(app.records.events); }

std::vector<const store::ChangeEvent*> ListFigures::alarm_events(const App& app, AlarmKind kind, std::size_t limit) {
    return events_.newest_alarms(app.records.events, kind, limit);
}

const std::vector<std::uint64_t>& ListFigures::event_prints(const App& app) { return events_.prints(app.records.events); }

}  // namespace app
