// The user's settings: "settings.json".
#pragma once

#include "store/records.h"

namespace store {

// Defaults for whatever is missing, of the wrong type or unreadable; ranges clamped.
Settings load_settings();
WriteResult save_settings(const Settings& settings);

}  // namespace store
