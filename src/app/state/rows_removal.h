// How the group rows changed by removals alone, kept for the views that follow them: a list
// that drew the rows before keeps the rows left, with their places and measures, instead of
// describing every row again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// How the group rows changed by a removal alone (ListFigures::entries_removing, groups_removed):
// the rows of version `from` that went and, of each row, the members that went; the rows kept,
// and their members kept, stand in the same order in version `to`.
struct RowsRemoval {
    std::uint64_t from = 0, to = 0;
    // Places in the rows of `from`, ascending, and the groups' names.
    std::vector<std::size_t> rows_gone;
    std::vector<std::string> names_gone;
    // By a row's place in `from`: places in its indices, ascending (none for a row gone whole).
    std::vector<std::vector<std::size_t>> members_gone;
};

// The last removal of the group rows. Removals with no view between them make one (the rows
// between were never shown); once a view has followed the last, the next starts from the rows
// it followed to.
class RowsRemovals {
public:
    // A removal takes the rows of version `from` (`rows` of them) to version `to`.
    void start(std::uint64_t from, std::size_t rows, std::uint64_t to);
    // The row now at `row` loses its members now at `members` (places in its indices, ascending).
    void members_go(std::size_t row, const std::vector<std::size_t>& members);
    // The rows now at `rows` (ascending), all named `name`, go.
    void rows_go(const std::vector<std::size_t>& rows, std::string_view name);
    // The removal that made version `now`, if a removal alone made it; a view reads it to follow.
    const RowsRemoval* last(std::uint64_t now);
    // The rows were worked out anew: no removal tells how.
    void forget() { removal_.reset(); }

private:
    std::optional<RowsRemoval> removal_;
    bool followed_ = false;
};

}  // namespace app
