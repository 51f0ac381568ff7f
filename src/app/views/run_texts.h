// What a query run can bring to the window that its first screen need not show: its prices (the
// quotes panel, the top bar's note, the cards' values and the zero balances they leave out), a
// chain's failed query on a card, the status line of its end, its events in the change log, on
// the cards and in the alarm cards, and what it tells the desktop. The window builds their
// characters ahead, off the UI thread, so that no frame of a run, a first start's included,
// waits for a glyph.
#pragma once

#include <string>

namespace app {

// The texts, one after the other (only their characters matter).
std::string texts_a_run_can_show();

}  // namespace app
