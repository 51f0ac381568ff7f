// The 64 × 64 program icon, drawn in code: a magnifying lens with a pulse line on a navy plate.
#pragma once

#include <cstdint>
#include <vector>

namespace cli {

inline constexpr int ICON_SIZE = 64;

// RGBA, rows from the top, alpha not premultiplied.
std::vector<std::uint8_t> draw_icon();

}  // namespace cli
