/*
 * Keeps the snapshot as a std::map from each key's "{addr}|" part to a vector of items sorted by
 * the rest of the key, with an entry count kept in step by every insert and erase. Each look-up
 * splits the key at its first '|', finds the part, then binary-searches its rests. Insertion first
 * tries the last part and the end of its vector, the place keys read in order arrive at. A part
 * whose vector empties is removed, so iterators can step to a part's item 0. SnapshotValue keeps a
 * JSON string as its text and any other value as dumped text.
 */
#include "store/snapshot_map.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace store {

using nlohmann::json;

SnapshotValue::SnapshotValue(const json& value) : string_(value.is_string()) {
    // Non-string values are dumped with invalid UTF-8 replaced rather than thrown on.
    text_ = string_ ? value.get_ref<const std::string&>() : value.dump(-1, ' ', false, json::error_handler_t::replace);
}

SnapshotValue::SnapshotValue(json&& value) : string_(value.is_string()) {
    text_ = string_ ? std::move(value.get_ref<std::string&>()) : value.dump(-1, ' ', false, json::error_handler_t::replace);
    // A parser's text comes with the room its buffer grew to for the longest text before it.
    text_.shrink_to_fit();
}

json SnapshotValue::to_json() const {
    if (string_) return json(text_);
    // Made by dump(): it parses.
    return json::parse(text_, nullptr, false);
}

std::ostream& operator<<(std::ostream& out, const SnapshotValue& v) {
    return out << v.to_json().dump(-1, ' ', false, json::error_handler_t::replace);
}

std::ostream& operator<<(std::ostream& out, const SnapshotKey& k) { return out << k.head() << k.rest(); }

std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
    out << '{';
    bool first = true;
    for (const auto& [key, value] : s) {
        out << (first ? "" : ", ") << json(key.str()).dump(-1, ' ', false, json::error_handler_t::replace) << ": " << value;
        first = false;
    }
    return out << '}';
}

namespace {

// Orders an item against a bare rest, for std::lower_bound over a part's sorted vector.
bool rest_less(const auto& item, std::string_view rest) { return item.rest < rest; }

}  // namespace

Snapshot::Snapshot(std::initializer_list<std::pair<std::string, SnapshotValue>> entries) {
    for (const auto& [key, value] : entries) (*this)[key] = value;
}

std::pair<std::string_view, std::string_view> Snapshot::split(std::string_view key) {
    const std::size_t bar = key.find('|');
    // "abc|eth|USDT" splits into "abc|" and "eth|USDT". A key with no '|' is its own part with an
    // empty rest.
    if (bar == std::string_view::npos) return {key, {}};
    return {key.substr(0, bar + 1), key.substr(bar + 1)};
}

Snapshot::Groups::iterator Snapshot::group_for(std::string_view group) {
    // A file read in order, and a run's replies for one address, come to the last part or the
    // same part again: no search for them.
    if (!groups_.empty()) {
        auto last = std::prev(groups_.end());
        if (last->first == group) return last;
        if (last->first < group) {
            // The last part is complete (in a file read in order): it keeps no room to spare.
            // The next address likely has as many keys: room for them is made at once.
            std::vector<Item>& done = last->second;
            const std::size_t keys = done.size();
            done.shrink_to_fit();
            auto added = groups_.emplace_hint(groups_.end(), group, std::vector<Item>{});
            added->second.reserve(keys);
            return added;
        }
    }
    auto it = groups_.lower_bound(group);
    if (it != groups_.end() && it->first == group) return it;
    return groups_.emplace_hint(it, group, std::vector<Item>{});
}

SnapshotValue& Snapshot::operator[](std::string_view key) {
    const auto [group, rest] = split(key);
    std::vector<Item>& items = group_for(group)->second;
    auto at = items.end();
    // A rest that sorts after the part's last one is appended without a search; any other rest is
    // placed by binary search.
    if (!items.empty() && !(items.back().rest < rest)) at = std::lower_bound(items.begin(), items.end(), rest, rest_less<Item>);
    if (at != items.end() && at->rest == rest) return at->value;
    // The count grows only when no entry had this key. An existing entry is returned as it is.
    ++size_;
    return items.insert(at, Item{std::string(rest), SnapshotValue()})->value;
}

Snapshot::iterator Snapshot::find(std::string_view key) {
    const auto [group, rest] = split(key);
    auto g = groups_.find(group);
    if (g == groups_.end()) return end();
    auto at = std::lower_bound(g->second.begin(), g->second.end(), rest, rest_less<Item>);
    if (at == g->second.end() || at->rest != rest) return end();
    return {g, static_cast<std::size_t>(at - g->second.begin())};
}

Snapshot::const_iterator Snapshot::find(std::string_view key) const { return const_cast<Snapshot&>(*this).find(key); }

SnapshotValue& Snapshot::at(std::string_view key) {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("no such snapshot key");
    return it.group_->second[it.item_].value;
}

const SnapshotValue& Snapshot::at(std::string_view key) const { return const_cast<Snapshot&>(*this).at(key); }

Snapshot::iterator Snapshot::lower_bound(std::string_view key) {
    const auto [group, rest] = split(key);
    auto g = groups_.lower_bound(group);
    // With the part absent, every key of the next greater part is larger, so that part's first
    // item is the bound, or end when there is none.
    if (g == groups_.end() || g->first != group) return {g, 0};
    auto at = std::lower_bound(g->second.begin(), g->second.end(), rest, rest_less<Item>);
    // Every rest in the part is smaller, so the bound is the first item of the next part.
    if (at == g->second.end()) return {std::next(g), 0};
    return {g, static_cast<std::size_t>(at - g->second.begin())};
}

Snapshot::const_iterator Snapshot::lower_bound(std::string_view key) const {
    return const_cast<Snapshot&>(*this).lower_bound(key);
}

Snapshot::iterator Snapshot::erase(const_iterator at) {
    // An empty-range erase removes nothing and turns the const iterator into a mutable one.
    auto g = groups_.erase(at.group_, at.group_);  // the same place, not const
    g->second.erase(g->second.begin() + static_cast<std::ptrdiff_t>(at.item_));
    --size_;
    // A part left empty is dropped, which keeps every stored part non-empty.
    if (g->second.empty()) return {groups_.erase(g), 0};
    // The removed item was the part's last, so the next entry is the next part's first.
    if (at.item_ == g->second.size()) return {std::next(g), 0};
    return {g, at.item_};
}

std::size_t Snapshot::erase(std::string_view key) {
    auto it = find(key);
    if (it == end()) return 0;
    erase(it);
    return 1;
}

std::size_t Snapshot::erase_prefix(std::string_view prefix) {
    std::size_t erased = 0;
    for (auto it = lower_bound(prefix); it != end() && (*it).first.starts_with(prefix); ++erased) it = erase(it);
    return erased;
}

std::size_t Snapshot::move_prefix_to(std::string_view prefix, Snapshot& out) {
    // Every key that starts with a part ending at its only '|' is kept under that part.
    if (!prefix.empty() && prefix.find('|') == prefix.size() - 1) {
        auto g = groups_.find(prefix);
        if (g == groups_.end()) return 0;
        const std::size_t moved = g->second.size();
        size_ -= moved;
        auto placed = out.groups_.insert(groups_.extract(g));
        if (placed.inserted) {
            out.size_ += moved;
        } else {
            // `out` already had this part, so its items are merged one by one, and operator[]
            // counts each new key in out.
            for (Item& item : placed.node.mapped()) out[std::string(prefix) + item.rest] = std::move(item.value);
        }
        return moved;
    }
    std::size_t moved = 0;
    for (auto it = lower_bound(prefix); it != end() && (*it).first.starts_with(prefix); ++moved) {
        // The key views this map's text, so str() copies it before erase invalidates it.
        auto [key, value] = *it;
        out[key.str()] = std::move(value);
        it = erase(it);
    }
    return moved;
}

void Snapshot::shrink_to_fit() {
    for (auto& [group, items] : groups_) items.shrink_to_fit();
}

}  // namespace store
