// The user's settings: "settings.json".
#pragma once

#include <cstdint>

#include "store/records.h"

namespace store {

// The ranges the settings are held in, on reading and in the controls that edit them.
inline constexpr std::uint32_t MINUTES_MIN = 5, MINUTES_MAX = 1440;  // "minutes", "watch_minutes"
inline constexpr double DUST_TWD_MIN = 0.0, DUST_TWD_MAX = 100000.0;

// Defaults for whatever is missing, of the wrong type or unreadable; ranges clamped.
Settings load_settings();
WriteResult save_settings(const Settings& settings);

}  // namespace store
