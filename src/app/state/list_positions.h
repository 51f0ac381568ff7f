// The view state that points into the address list by position (the armed delete and the label
// editor) follows its entry when entries move or go, so a confirmation never reaches a
// different address than the one the user chose.
#pragma once

#include <cstddef>

#include "app/state/app_state.h"

namespace app {

// Entries a and b exchanged places.
void positions_after_swap(ViewState& view, std::size_t a, std::size_t b);
// Entry i was removed: a position on it is dropped, later ones move up by one.
void positions_after_removal(ViewState& view, std::size_t i);

}  // namespace app
