#include "app/state/list_figures.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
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

// Everything of an event, in one number.
std::uint64_t event_print(const store::ChangeEvent& e) {
    std::uint64_t print = 0;
    auto mix = [&](std::uint64_t part) { print = (print ^ part) * 0x100000001b3ULL + (print >> 29); };
    for (const std::string* text : {&e.time, &e.label, &e.addr, &e.chain, &e.sym, &e.kind, &e.note, &e.txid})
        mix(std::hash<std::string_view>{}(*text) + text->size());
    mix(e.dec);
    mix(static_cast<std::uint64_t>(e.delta));
    mix(static_cast<std::uint64_t>(e.delta >> 64));
    mix(e.twd ? std::bit_cast<std::uint64_t>(*e.twd) : 1);
    mix(e.dust);
    return print;
}

// The newest changes of the events kept that move, after a trim of most events, each time the
// events are read: a frame reads them a few times, the run's last one among them.
constexpr std::size_t LATEST_MOVED_PER_READ = 16;

// The place that `now`, a place in a list from which the places `gone` (ascending, places in
// the list before) went, had before.
std::size_t first_place(std::size_t now, const std::vector<std::size_t>& gone) {
    std::size_t first = now;
    for (std::size_t before : gone)
        if (before <= first) ++first;
    return first;
}

// Adds to `gone` (as for first_place) the places `now` (ascending) that went from the list as it
// stood after them.
void add_first_places(std::vector<std::size_t>& gone, const std::vector<std::size_t>& now) {
    std::vector<std::size_t> first;
    first.reserve(now.size());
    for (std::size_t p : now) first.push_back(first_place(p, gone));
    std::vector<std::size_t> all;
    all.reserve(gone.size() + first.size());
    std::merge(gone.begin(), gone.end(), first.begin(), first.end(), std::back_inserter(all));
    gone = std::move(all);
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

std::span<const CoinKind> coin_kinds() {
    static const std::vector<CoinKind> kinds = [] {
        std::vector<CoinKind> out;
        for (chains::Chain chain : chains::ALL_CHAINS)
            for (const chains::CoinRow& row : chains::coin_rows(chain))
                if (std::none_of(out.begin(), out.end(),
                                 [&](const CoinKind& k) { return k.symbol == row.symbol && k.decimals == row.decimals; }))
                    out.push_back({row.symbol, row.decimals});
        return out;
    }();
    return kinds;
}

void AmountSum::add(base::i128 amount) {
    const base::u128 before = low_;
    low_ += static_cast<base::u128>(amount);
    high_ += (amount < 0 ? -1 : 0) + (low_ < before ? 1 : 0);
}

void AmountSum::take(base::i128 amount) {
    const base::u128 before = low_;
    low_ -= static_cast<base::u128>(amount);
    high_ -= (amount < 0 ? -1 : 0) + (low_ > before ? 1 : 0);
}

double AmountSum::as_double() const {
    if (high_ == 0 && low_ <= static_cast<base::u128>(base::I128_MAX)) return static_cast<double>(static_cast<base::i128>(low_));
    if (high_ == -1 && low_ > static_cast<base::u128>(base::I128_MAX)) return static_cast<double>(static_cast<base::i128>(low_));
    return std::ldexp(static_cast<double>(high_), 128) + static_cast<double>(low_);
}

LatestEvents::LatestEvents(const std::vector<store::ChangeEvent>& events) : events_(&events) {
    for (std::size_t i = 0; i < events.size(); ++i) count(events[i], i);
}

void LatestEvents::count(const store::ChangeEvent& event, std::uint64_t number) {
    numbers_.insert_or_assign(store::snapshot_key(event.addr, event.chain, event.sym), number);
}

const store::ChangeEvent* LatestEvents::at(std::uint64_t number) const {
    if (!events_ || number < first_ || number - first_ >= events_->size()) return nullptr;
    return &(*events_)[number - first_];
}

const store::ChangeEvent* LatestEvents::find(std::string_view key) const {
    auto it = numbers_.find(key);
    if (it != numbers_.end()) return at(it->second);
    if (older_.empty()) return nullptr;
    // Not moved yet, or its event went (then its number is before the first).
    it = older_.find(key);
    return it == older_.end() ? nullptr : at(it->second);
}

void LatestEvents::move_older(const std::vector<store::ChangeEvent>& events, std::size_t most) {
    if (older_.empty()) return;
    // From those of the events still listed.
    const std::uint64_t end = std::min<std::uint64_t>(older_end_, first_ + events.size());
    older_next_ = std::max(older_next_, first_);
    for (; older_next_ < end && most > 0; ++older_next_, --most) {
        const store::ChangeEvent& e = events[older_next_ - first_];
        // A key's entry is that of its newest event: it moves with the first of the key's events
        // kept, unless a newer one was counted in since.
        auto it = older_.find(store::snapshot_key(e.addr, e.chain, e.sym));
        if (it != older_.end()) numbers_.insert(older_.extract(it));
    }
    if (older_next_ >= end) base::release_elsewhere(std::exchange(older_, {}));
}

void ListFigures::changed(unsigned inputs) {
    if (inputs & figure_inputs::LIST) list_stale_ = true;
    if (inputs & figure_inputs::SNAPSHOT)
        for (auto& [addr, figures] : addresses_) figures.sums.reset();
    if (inputs & (figure_inputs::LIST | figure_inputs::SNAPSHOT)) amounts_stale_ = true;
    // New prices change no amount: the groups are only valued again.
    if (inputs & figure_inputs::PRICES) values_stale_ = true;
    if (inputs & figure_inputs::EVENTS) events_stale_ = true;
}

void ListFigures::events_added() { events_grew_ = true; }

bool ListFigures::events_trimmed(const App& app, std::size_t count, std::vector<std::string>& changed) {
    work_out_events(app);  // the events to go are then counted in
    const std::vector<store::ChangeEvent>& events = app.records.events;
    latest_.move_older(events, events.size());  // what an earlier trim left to move is found below
    count = std::min(count, events_counted_);
    const std::uint64_t cut = latest_.first_ + count;
    const bool most_go = count > events_counted_ - count;
    if (!most_go) {
        // An entry whose event goes had no newer event of its key: its holding shows no change
        // any more. Only the keys of the events that go are looked at.
        for (std::size_t i = 0; i < count; ++i) {
            auto it = latest_.numbers_.find(store::snapshot_key(events[i].addr, events[i].chain, events[i].sym));
            if (it == latest_.numbers_.end() || it->second >= cut) continue;
            changed.push_back(events[i].addr);
            latest_.numbers_.erase(it);
        }
    }
    // When most go (a run over a long list trims thousands), naming the holdings whose newest
    // change goes would cost a pass over all of them, and their cards as much again: their
    // entries are left to be found no more once the first number passes them. Those of holdings
    // that change no more (an address removed) would stay for good: once they outnumber the
    // events kept, the entries of the events kept (a few hundred, each a search in a table of
    // tens of thousands) move to a table of their own, as they are, a few as each later read
    // works the events out, and the table left is freed on another thread.
    if (most_go && latest_.numbers_.size() > 2 * (events_counted_ - count) + 64) {
        latest_.older_ = std::exchange(latest_.numbers_, {});
        latest_.numbers_.reserve(events_counted_ - count);
        latest_.older_next_ = cut;
        latest_.older_end_ = latest_.first_ + events_counted_;
    }
    event_prints_.erase(event_prints_.begin(), event_prints_.begin() + static_cast<std::ptrdiff_t>(count));
    events_counted_ -= count;
    latest_.first_ = cut;
    return !most_go;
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
    removal_.reset();
}

void ListFigures::work_out_own(const App& app) {
    const std::vector<store::AddressEntry>& addresses = app.records.addresses;
    auto own = std::make_shared<std::vector<std::string>>();
    for (std::size_t i = 0; i < addresses.size(); ++i)
        if (!watched_[i]) own->push_back(addresses[i].addr);
    set_own(std::move(own));
}

void ListFigures::set_own(std::shared_ptr<std::vector<std::string>> own) {
    own_ = std::move(own);
    own_lent_ = std::make_shared<std::atomic<int>>(0);
}

RowsRemoval& ListFigures::removal_record() {
    // Removals with no view between them make one: the rows between were never shown. Once a
    // view has followed the last, the next starts from the rows it followed to.
    if (!removal_ || removal_->to != rows_version_ || removal_followed_) {
        removal_followed_ = false;
        removal_.emplace();
        removal_->from = rows_version_;
        removal_->members_gone.resize(rows_.size());
    }
    rows_version_ = next_version();
    removal_->to = rows_version_;
    return *removal_;
}

void ListFigures::entries_removing(const App& app, std::span<const std::size_t> positions,
                                   std::span<const std::string_view> addrs) {
    if (positions.empty()) return;
    const std::vector<store::AddressEntry>& addresses = app.records.addresses;
    const std::size_t n = addresses.size();
    if (list_stale_) {
        // Worked out whole on the next use anyway; their sums go with their keys.
        for (std::string_view addr : addrs) balance_changed(addr);
        return;
    }
    RowsRemoval& removal = removal_record();
    // Each entry's place once those go (`gone` for those that go). The entries before the first
    // that goes keep theirs: only those from it on are listed, and the passes below start there.
    constexpr std::size_t gone = static_cast<std::size_t>(-1);
    const std::size_t first = positions.front();
    std::vector<std::size_t> later(n - first);
    for (std::size_t i = first, next = 0, kept = first; i < n; ++i) {
        if (next < positions.size() && positions[next] == i) {
            later[i - first] = gone;
            ++next;
        } else {
            later[i - first] = kept++;
        }
    }
    auto moved_to = [&](std::size_t i) { return i < first ? i : later[i - first]; };
    // The first of `members` (ascending places) that may move or go.
    auto from_first = [first](std::vector<std::size_t>& members) {
        return std::lower_bound(members.begin(), members.end(), first);
    };
    // The members each row loses, by their places in its indices.
    std::vector<std::size_t> touched;  // group numbers
    for (std::size_t i : positions) touched.push_back(group_of_entry_[i]);
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (std::size_t p = 0; p < rows_.size(); ++p) {
        auto number = group_at_.find(rows_[p].name);
        if (number == group_at_.end() || !std::binary_search(touched.begin(), touched.end(), number->second)) continue;
        // Kept as they were in the rows of `removal.from`: a row's members went only once.
        std::vector<std::size_t>& members = group_members_[number->second];
        std::vector<std::size_t>& out = removal.members_gone[first_place(p, removal.rows_gone)];
        std::vector<std::size_t> now;
        for (auto k = from_first(members); k != members.end(); ++k)
            if (moved_to(*k) == gone) now.push_back(static_cast<std::size_t>(k - members.begin()));
        add_first_places(out, now);
    }
    // The own addresses lose those that go.
    std::vector<std::size_t> own_gone;  // places in own_
    for (std::size_t i = 0, own_at = 0, next = 0; next < positions.size(); ++i) {
        if (i == positions[next]) {
            if (!watched_[i]) own_gone.push_back(own_at);
            ++next;
        }
        if (!watched_[i]) ++own_at;
    }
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
                if (moved_to(i) != gone || !added) continue;
                count_held(*added, -1);
                add_amounts(*added, group_of_entry_[i], -1);
            }
        }
        std::erase_if(at, [&](std::size_t i) { return moved_to(i) == gone; });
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
    // Every place after the first that goes moves up: the entries of the other addresses when
    // next read. Once the removals outnumber the entries, the list is worked out whole instead.
    removals_.emplace_back(positions.begin(), positions.end());
    removed_places_ += positions.size();
    for (Entries* entries : kept_entries) current_entries(*entries);
    if (removed_places_ > n - positions.size() + 64) list_stale_ = true;
    base::release_elsewhere(std::move(addresses_gone));
    for (std::size_t g = 0; g < group_members_.size(); ++g) {
        std::vector<std::size_t>& members = group_members_[g];
        const auto from = from_first(members);
        if (std::binary_search(touched.begin(), touched.end(), g))
            members.erase(std::remove_if(from, members.end(), [&](std::size_t i) { return moved_to(i) == gone; }),
                          members.end());
        for (auto i = from; i != members.end(); ++i) *i = moved_to(*i);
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
    std::size_t kept = first;
    for (std::size_t i = first; i < n; ++i) {
        if (later[i - first] == gone) continue;
        group_of_entry_[kept] = group_of_entry_[i];
        watched_[kept] = watched_[i];
        ++kept;
    }
    group_of_entry_.resize(kept);
    watched_.resize(kept);
    if (own_anew) {
        // Entries kept become one's own, wherever they stand: the texts are listed anew.
        auto own = std::make_shared<std::vector<std::string>>();
        for (std::size_t i = 0; i < n; ++i)
            if (moved_to(i) != gone && !watched_[moved_to(i)]) own->push_back(addresses[i].addr);
        set_own(std::move(own));
    } else if (!own_gone.empty()) {
        // In place while no run's writer holds the texts; otherwise a copy without them.
        const bool held = own_lent_->load(std::memory_order_acquire) > 0;
        auto own = held ? std::make_shared<std::vector<std::string>>(*own_) : own_;
        std::size_t at = 0, next = 0;
        for (std::size_t j = 0; j < own->size(); ++j) {
            if (next < own_gone.size() && own_gone[next] == j) {
                ++next;
                continue;
            }
            if (at != j) (*own)[at] = std::move((*own)[j]);
            ++at;
        }
        own->resize(at);
        if (held) set_own(std::move(own));
    }
}

void ListFigures::groups_removed(const App& app, std::string_view name) {
    if (list_stale_) return;
    if (group_at_.contains(name)) {
        // Entries still name it: whether they are watched may change with it.
        list_stale_ = true;
        return;
    }
    RowsRemoval& removal = removal_record();
    // The places the rows removed had in the first version.
    std::vector<std::size_t> now;
    for (std::size_t p = 0; p < rows_.size(); ++p)
        if (rows_[p].name == name) now.push_back(p);
    add_first_places(removal.rows_gone, now);
    if (!now.empty()) removal.names_gone.emplace_back(name);
    std::erase_if(rows_, [&](const GroupRow& row) { return row.name == name; });
    any_watch_ = std::any_of(app.records.groups.begin(), app.records.groups.end(), [](const store::Group& g) { return g.watch; });
}

const RowsRemoval* ListFigures::last_removal(const App& app) {
    work_out_list(app);
    if (!removal_ || removal_->to != rows_version_) return nullptr;
    removal_followed_ = true;
    return &*removal_;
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
        for (std::size_t k = 0; k < coins; ++k) {
            const AmountSum& amount = group_amounts_[g * coins + k];
            if (!amount.zero() && prices[k]) sum += coin_value_twd(*prices[k], amount.as_double(), kinds[k].decimals);
        }
        group_totals_[g] = sum;
    }
    total_ = 0;
    for (std::size_t g = 0; g < group_totals_.size(); ++g)
        if (!group_watched_[g]) total_ += group_totals_[g];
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
    return *own_;
}

std::shared_ptr<const std::vector<std::string>> ListFigures::shared_own_addresses(const App& app) {
    work_out_list(app);
    own_lent_->fetch_add(1, std::memory_order_relaxed);
    // The holder's last read comes before it gives the texts back, and that before a removal
    // that finds none held changes them.
    return std::shared_ptr<const std::vector<std::string>>(
        own_.get(), [own = own_, lent = own_lent_](const std::vector<std::string>*) {
            lent->fetch_sub(1, std::memory_order_release);
        });
}

double ListFigures::total_twd(const App& app) {
    work_out_sums(app);
    return total_;
}

double ListFigures::group_total_twd(const App& app, std::string_view name) {
    work_out_sums(app);
    auto it = group_at_.find(name);
    return it == group_at_.end() ? 0.0 : group_totals_[it->second];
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

std::uint64_t ListFigures::first_event_number(const App& app) {
    work_out_events(app);
    return latest_.first_;
}

std::uint64_t ListFigures::events_version(const App& app) {
    work_out_events(app);
    return events_version_;
}

void ListFigures::count_in_event(const store::ChangeEvent& event, std::uint64_t number) {
    latest_.count(event, number);
    event_prints_.push_back(event_print(event));
}

void ListFigures::work_out_events(const App& app) {
    const std::vector<store::ChangeEvent>& events = app.records.events;
    // After a trim of most events, each read moves a few more of the newest changes kept.
    auto move_on = [&] { latest_.move_older(events, LATEST_MOVED_PER_READ); };
    if (!events_stale_ && !events_grew_) return move_on();
    // A run appends its events: only those are counted in. Anything else, or counts that no
    // longer add up, works everything out again.
    if (events_stale_ || events.size() < events_counted_) {
        latest_.numbers_.clear();
        if (!latest_.older_.empty()) base::release_elsewhere(std::exchange(latest_.older_, {}));
        latest_.older_next_ = latest_.older_end_ = 0;
        latest_.first_ = 0;
        event_prints_.clear();
        events_counted_ = 0;
        events_version_ = next_version();
    }
    events_stale_ = events_grew_ = false;
    for (std::size_t i = events_counted_; i < events.size(); ++i) count_in_event(events[i], latest_.first_ + i);
    events_counted_ = events.size();
    move_on();
}

const LatestEvents& ListFigures::latest_events(const App& app) {
    work_out_events(app);
    latest_.events_ = &app.records.events;
    return latest_;
}

const std::vector<std::uint64_t>& ListFigures::event_prints(const App& app) {
    work_out_events(app);
    return event_prints_;
}

}  // namespace app
