// What the views show of the list as a whole: the groups with their members, the totals, the
// coins held, the own addresses and the newest change of every holding. Each is a pass over the
// whole list (tens of thousands of addresses, each with a snapshot search), too dear for every
// frame, so each is worked out on its first use after something it depends on changed and kept
// until the next change.
//
// What they depend on are records of the application state: the address list and the groups,
// the snapshot, the BitoPro prices and the change events. Whatever changes one of them marks it
// here (changed, or balance_changed for one address's balances, events_added and events_trimmed
// for the two ways a run changes the events); a figure read afterwards is worked out afresh, or
// brought up to date where only a part changed. A reference handed out stays valid until the
// next change is marked.
//
// The NT$ totals are kept as the amount of each coin each group holds: balances move those
// amounts, and new prices value them again, coin by coin and group by group, whatever the
// length of the list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/coin_sums.h"
#include "app/state/event_figures.h"
#include "app/state/own_texts.h"
#include "app/state/rows_removal.h"
#include "base/int128.h"
#include "base/text_map.h"
#include "chains/chain.h"
#include "store/records.h"

namespace app {

struct App;

// One group with the positions (in App::records.addresses, ascending) of the entries whose group name is
// byte for byte its name. An entry naming no group belongs to no row.
struct GroupRow {
    std::string name;
    double big = store::DEFAULT_GROUP_BIG;
    bool watch = false;
    std::vector<std::size_t> indices;
};

// The records the figures are worked out from, to name in ListFigures::changed.
namespace figure_inputs {
inline constexpr unsigned LIST = 1;      // App::records.addresses or .groups
inline constexpr unsigned SNAPSHOT = 2;  // App::records.snapshot as a whole
inline constexpr unsigned PRICES = 4;    // App::market.bitopro_prices
inline constexpr unsigned EVENTS = 8;    // App::records.events
inline constexpr unsigned ALL = LIST | SNAPSHOT | PRICES | EVENTS;
}  // namespace figure_inputs

// Where each entry of a list stands once the entries at `positions` (ascending, at least one)
// went: the entries before the first that goes keep their places, and only those from it on
// are listed.
class EntryMoves {
public:
    static constexpr std::size_t GONE = static_cast<std::size_t>(-1);
    EntryMoves(std::span<const std::size_t> positions, std::size_t n);
    // The place of entry `i` afterwards; GONE for one that goes.
    std::size_t to(std::size_t i) const { return i < first_ ? i : later_[i - first_]; }
    bool gone(std::size_t i) const { return to(i) == GONE; }
    // The first entry that goes, and how many are kept.
    std::size_t first() const { return first_; }
    std::size_t kept() const { return kept_; }
    // The first of `places` (ascending) that may move or go.
    std::vector<std::size_t>::iterator first_moved(std::vector<std::size_t>& places) const;

private:
    std::size_t first_, kept_;
    std::vector<std::size_t> later_;
};

class ListFigures {
public:
    // The records named (figure_inputs, or-ed) have changed.
    void changed(unsigned inputs);
    // The snapshot's balances of one address have changed, and nothing else of the snapshot.
    void balance_changed(std::string_view addr);
    // The entries at `positions` (ascending) of App::records.addresses are about to be taken out
    // of it (called before they are), and nothing else of the list changes: the figures follow
    // by what went, without a pass that looks up every entry. `addrs` are their address texts,
    // ascending, each once. Their addresses' keys are taken out of the snapshot with them: their
    // balances need not be named (balance_changed).
    void entries_removing(const App& app, std::span<const std::size_t> positions,
                          std::span<const std::string_view> addrs);
    // The groups named `name` were taken out of App::records.groups, their entries before them.
    void groups_removed(const App& app, std::string_view name);
    // How the group rows of rows_version() came from those before, when a removal alone made them.
    // A view reads it to follow: a removal after that is told from the rows it followed to.
    const RowsRemoval* last_removal(const App& app);
    // Events were appended to App::records.events, and nothing else of them changed.
    void events_added();
    // The oldest `count` events are about to be taken from the front of App::records.events
    // (called before they are). When only a few go, adds to `changed` the address of each
    // holding whose newest change goes with them (its card shows it no more) and returns true;
    // when most go, which may be the newest change of nearly every holding, names none and
    // returns false: any card may show another change.
    bool events_trimmed(const App& app, std::size_t count, std::vector<std::string>& changed);

    const std::vector<GroupRow>& group_rows(const App& app);
    bool has_watch_group(const App& app);
    // The positions (in App::records.addresses, ascending) of the entries of address text
    // `addr`; none when the list has none.
    std::span<const std::size_t> entries_of(const App& app, std::string_view addr);
    // The address texts of the entries outside watch groups (store::own_addresses), in list order.
    const std::vector<std::string>& own_addresses(const App& app);
    // The same texts, to lend (at a run's end, to the thread that copies them for its writes).
    std::shared_ptr<const std::vector<std::string>> shared_own_addresses(const App& app);
    // NT$ total of the entries outside watch groups (an address listed twice counts twice).
    double total_twd(const App& app);
    // Whether those entries hold a coin that has no NT$ price: total_twd leaves it out.
    bool total_unpriced(const App& app);
    // NT$ total of the entries whose group name is `name`.
    double group_total_twd(const App& app, std::string_view name);
    // Whether those entries hold a coin that has no NT$ price: group_total_twd leaves it out.
    bool group_unpriced(const App& app, std::string_view name);
    // The amount of each coin (by its place in coin_kinds()) that the entries whose group name is
    // `name` hold, each entry counted (an address listed twice counts twice); none for a name
    // no entry has.
    std::span<const AmountSum> group_amounts(const App& app, std::string_view name);
    // "BTC", "ETH" and every market coin an address of the list holds, in market order.
    const std::vector<std::string_view>& held_coins(const App& app);
    const LatestEvents& latest_events(const App& app);
    // The newest `limit` (at most ALARM_EVENTS_KEPT) of App::records.events of `kind`, newest
    // first: what an alarm card lists.
    std::vector<const store::ChangeEvent*> alarm_events(const App& app, AlarmKind kind, std::size_t limit);
    // A number per event, in the order of App::records.events, that differs between two events
    // whenever anything of them differs (so also whatever a view shows of them).
    const std::vector<std::uint64_t>& event_prints(const App& app);
    // The number of the first of App::records.events: each event keeps its number from when it
    // is appended until it is trimmed, the numbers rising along the list.
    std::uint64_t first_event_number(const App& app);
    // Numbers that change whenever the group rows, or the events, are worked out again (the
    // events' numbers then start again: appending and trimming keep them); no two lists of the
    // process share one.
    std::uint64_t rows_version(const App& app);
    std::uint64_t events_version(const App& app);

private:
    // What one address holds: each coin it holds (not zero), in chain and coin-table order, and
    // the market coins among them (a bit each, in market order). Prices play no part.
    struct AddressSums {
        struct Held {
            base::i128 amount = 0;
            std::uint16_t coin = 0;  // its place in coin_kinds()
        };
        std::vector<Held> coins;
        std::uint32_t held = 0;
    };
    struct Entries;
    struct AddressFigures;
    const AddressSums& address_sums(const App& app, std::string_view addr);
    const AddressSums& sums_of(const App& app, std::string_view addr, AddressFigures& figures);
    void count_held(const AddressSums& sums, int step);
    void add_amounts(const AddressSums& sums, std::size_t group, int step);
    void work_out_list(const App& app);
    // The own texts anew, of the entries kept when `moves` is given.
    void work_out_own(const App& app, const EntryMoves* moves = nullptr);
    // The steps of entries_removing: the members each row loses, told to the removal's record;
    // the addresses that lose entries, with their sums (true when an address becomes one's own);
    // the groups' members and each entry's group and watch.
    void tell_members_gone(const EntryMoves& moves, const std::vector<std::size_t>& touched);
    bool addresses_losing_entries(const EntryMoves& moves, std::span<const std::size_t> positions,
                                  std::span<const std::string_view> addrs);
    void groups_losing_entries(const EntryMoves& moves, const std::vector<std::size_t>& touched);
    // A removal alone changes the rows: they take a new version, and the removal tells how.
    void start_removal();
    void work_out_sums(const App& app);

    // `amounts_stale_`: the groups' amounts are worked out afresh on their next use;
    // `values_stale_`: every group is valued again (the prices changed).
    bool list_stale_ = true, amounts_stale_ = true, values_stale_ = true;
    std::uint64_t rows_version_ = 0;
    std::vector<GroupRow> rows_;
    bool any_watch_ = false;
    OwnTexts own_;
    // By entry: whether its address is someone else's (listed in a watch group).
    std::vector<bool> watched_;
    RowsRemovals rows_removal_;
    // The entries' group names, numbered in the order they first appear in the list: each
    // name's number, each number's entries (ascending), whether it names a watch group, and each
    // entry's number.
    base::TextMap<std::size_t> group_at_;
    std::vector<std::vector<std::size_t>> group_members_;
    std::vector<bool> group_watched_;
    std::vector<std::size_t> group_of_entry_;
    // An address's entries are kept as places in the list as it stood `seen` removals (of
    // `removals_`) ago, and moved up by the removals since when next read (current_entries): a
    // delete touches the entries of the addresses it takes out, not those of every address.
    struct Entries {
        std::vector<std::size_t> at;
        std::size_t seen = 0;
    };
    // By address text, what is kept of it: its entries (none when the list has none) and its
    // sums (none until worked out again). Both in one place, so that a delete of thousands of
    // addresses looks each up once.
    struct AddressFigures {
        Entries entries;
        std::optional<AddressSums> sums;
    };
    base::TextMap<AddressFigures> addresses_;
    // The places each removal since the list was last worked out whole took out, ascending, as
    // the list stood before it; and how many places they hold together.
    std::vector<std::vector<std::size_t>> removals_;
    std::size_t removed_places_ = 0;
    std::vector<std::size_t>& current_entries(Entries& entries);
    // Addresses whose balances changed since the sums were last read, with the sums they had
    // then (none when they had not been worked out).
    base::TextMap<std::optional<AddressSums>> changed_sums_;
    // By group number: the amount of each coin its entries hold (coin_kinds().size() a group),
    // and its NT$ total.
    std::vector<AmountSum> group_amounts_;
    std::vector<double> group_totals_;
    std::vector<bool> group_unpriced_;  // by group: it holds a coin without a price
    double total_ = 0;
    bool total_unpriced_ = false;
    // For each market coin, the entries that hold it.
    std::array<int, chains::MARKET_COINS.size()> held_counts_{};
    std::vector<std::string_view> held_;
    EventFigures events_;
};

}  // namespace app
