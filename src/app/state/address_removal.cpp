#include "app/state/address_removal.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/state/frame_logic.h"
#include "app/state/list_positions.h"
#include "base/release.h"
#include "store/snapshot.h"

namespace app {

namespace {

// `indices` rise.
void remove_entries(App& app, const std::vector<std::size_t>& indices) {
    // A finished run's records may still be being copied for its writes, a run just started
    // comparing the files it reads back with them, a save just made taking the list or the
    // snapshot.
    std::vector<store::AddressEntry>& list = records_to_change(app).addresses;
    // From the last, so that each position is still the one it was.
    for (auto i = indices.rbegin(); i != indices.rend(); ++i) positions_after_removal(app.view, *i);
    // Their addresses in text order, each once, with the place in `indices` of an entry of each:
    // thousands of texts, sorted once for the figures and for what follows.
    std::vector<std::pair<std::string_view, std::size_t>> order;
    order.reserve(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k) order.emplace_back(list[indices[k]].addr, k);
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                order.end());
    std::vector<std::string_view> addrs;
    addrs.reserve(order.size());
    for (const auto& [addr, k] : order) addrs.push_back(addr);
    app.figures.entries_removing(app, indices, addrs);
    // The entries kept move up in one pass (one at a time, a group of thousands would move the
    // rest of the list once for each); those that go, and their addresses' keys, are freed on
    // another thread (thousands of texts cost a frame to free).
    std::vector<store::AddressEntry> gone;
    gone.reserve(indices.size());
    std::size_t kept = 0;
    for (std::size_t i = 0, next = 0; i < list.size(); ++i) {
        if (next < indices.size() && indices[next] == i) {
            gone.push_back(std::move(list[i]));
            ++next;
            continue;
        }
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);

    // The same texts, now held by the entries that went (`gone` stands in the order of `indices`).
    for (std::size_t a = 0; a < order.size(); ++a) addrs[a] = gone[order[a].second].addr;
    std::vector<store::Snapshot> keys_gone(addrs.size());
    std::string prefix;
    for (std::size_t a = 0; a < addrs.size(); ++a) {
        prefix.assign(addrs[a]).push_back('|');
        app.records.snapshot.move_prefix_to(prefix, keys_gone[a]);
    }
    std::erase_if(app.query.task_errors,
                  [&](const auto& entry) { return std::binary_search(addrs.begin(), addrs.end(), entry.first.first); });
    for (std::string_view addr : addrs) note_address_removed(app.query, addr);
    base::release_elsewhere(std::move(keys_gone));
    base::release_elsewhere(std::move(gone));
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
