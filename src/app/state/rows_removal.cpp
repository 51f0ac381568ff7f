#include "app/state/rows_removal.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace app {

namespace {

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

}  // namespace

void RowsRemovals::start(std::uint64_t from, std::size_t rows, std::uint64_t to) {
    if (!removal_ || removal_->to != from || followed_) {
        followed_ = false;
        removal_.emplace();
        removal_->from = from;
        removal_->members_gone.resize(rows);
    }
    removal_->to = to;
}

void RowsRemovals::members_go(std::size_t row, const std::vector<std::size_t>& members) {
    // Kept as they were in the rows of `from`: a row's members went only once.
    add_first_places(removal_->members_gone[first_place(row, removal_->rows_gone)], members);
}

void RowsRemovals::rows_go(const std::vector<std::size_t>& rows, std::string_view name) {
    add_first_places(removal_->rows_gone, rows);
    if (!rows.empty()) removal_->names_gone.emplace_back(name);
}

const RowsRemoval* RowsRemovals::last(std::uint64_t now) {
    if (!removal_ || removal_->to != now) return nullptr;
    followed_ = true;
    return &*removal_;
}

}  // namespace app
