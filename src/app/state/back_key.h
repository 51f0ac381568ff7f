// The phone layout's Back key (or Escape): one press closes exactly one thing.
#pragma once

#include "app/state/app_state.h"

namespace app {

// Closes the first that applies: the phone editor, the QR pages, the change details with their fetch, an armed
// address delete, the import screen (notices emptied); else back to the addresses page.
void close_one_for_back_key(App& app);

}  // namespace app
