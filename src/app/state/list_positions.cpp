/*
 * Keeps the armed delete and the label editor's index pointing at their entries through a swap or
 * a removal. The editor's index is copied into an optional so that both positions go through the
 * same helpers, and an editor whose entry is removed closes.
 */
#include "app/state/list_positions.h"

#include <optional>

namespace app {

namespace {

void swap_position(std::optional<std::size_t>& pos, std::size_t a, std::size_t b) {
    if (pos == a) pos = b;
    else if (pos == b) pos = a;
}

void remove_position(std::optional<std::size_t>& pos, std::size_t i) {
    if (!pos) return;
    // Example with i = 2: a position at 2 is dropped, 5 becomes 4, and 1 stays as it is.
    if (*pos == i) pos.reset();
    else if (*pos > i) --*pos;
}

}  // namespace

void positions_after_swap(ViewState& view, std::size_t a, std::size_t b) {
    swap_position(view.pending_address_delete, a, b);
    if (view.label_edit) {
        std::optional<std::size_t> pos = view.label_edit->first;
        swap_position(pos, a, b);
        // The swap helper never resets, so pos is always set here.
        view.label_edit->first = *pos;
    }
}

void positions_after_removal(ViewState& view, std::size_t i) {
    remove_position(view.pending_address_delete, i);
    if (view.label_edit) {
        std::optional<std::size_t> pos = view.label_edit->first;
        remove_position(pos, i);
        if (pos) view.label_edit->first = *pos;
        else view.label_edit.reset();
    }
}

}  // namespace app
