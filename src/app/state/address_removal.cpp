#include "app/state/address_removal.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/state/frame_logic.h"
#include "app/state/list_positions.h"
#include "store/snapshot.h"

namespace app {

namespace {

// `indices` rise.
void remove_entries(App& app, const std::vector<std::size_t>& indices) {
    // A finished run's writer may still be copying the snapshot it was lent.
    if (app.query.run_saves) app.query.run_saves->wait_for_copy();
    // So may a run just started, which compares the files it reads back with it.
    app.query.addresses_lent.wait();
    app.query.records_lent.wait();
    // And the thread that takes the list and the snapshot for a save made just before.
    app.query.saves_lent.wait();

    std::vector<store::AddressEntry>& list = app.records.addresses;
    std::set<std::string> addrs;
    for (std::size_t i : indices) addrs.insert(list[i].addr);
    // From the last, so that each position is still the one it was.
    for (auto i = indices.rbegin(); i != indices.rend(); ++i) positions_after_removal(app.view, *i);
    app.figures.entries_removing(app, indices);
    // The entries kept move up in one pass (one at a time, a group of thousands would move the
    // rest of the list once for each).
    std::size_t kept = 0;
    for (std::size_t i = 0, next = 0; i < list.size(); ++i) {
        if (next < indices.size() && indices[next] == i) {
            ++next;
            continue;
        }
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);

    for (const std::string& addr : addrs) app.records.snapshot.erase_prefix(addr + "|");
    std::erase_if(app.query.task_errors, [&](const auto& entry) { return addrs.contains(entry.first.first); });
    for (const std::string& addr : addrs) {
        app.figures.balance_changed(addr);
        note_address_removed(app.query, addr);
    }
}

}  // namespace

std::size_t remove_addresses(App& app, const std::function<bool(const store::AddressEntry&)>& removed) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < app.records.addresses.size(); ++i)
        if (removed(app.records.addresses[i])) indices.push_back(i);
    if (!indices.empty()) remove_entries(app, indices);
    return indices.size();
}

void remove_address_at(App& app, std::size_t index) { remove_entries(app, {index}); }

}  // namespace app
