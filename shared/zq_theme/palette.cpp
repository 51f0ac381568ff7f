/*
 * Holds the four fixed palette rows and the process-wide atomic index that chooses among them.
 * Readers never index with the stored value directly: current_index clamps it, so any out-of-range
 * value selects the last row.
 */
#include "zq_theme/palette.h"

#include <algorithm>

namespace zq_theme {

namespace {
// Splits 0xRRGGBB into bytes by shifting and truncating, with alpha 255. For example, 0x123456
// gives r 0x12, g 0x34 and b 0x56.
constexpr Rgba hex(std::uint32_t v) {
    return Rgba{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                static_cast<std::uint8_t>(v), 255};
}
}  // namespace

const std::array<Theme, 4> THEMES = {{
    {"深色",
     {hex(0x1a1a20), hex(0x26262e), hex(0x32323c), hex(0x40404c), hex(0x141418), hex(0x3a3a45),
      hex(0xd4a94a), hex(0xe6bb56), hex(0x8a6f2f), hex(0x1a1a20), hex(0xe8e6e0), hex(0x96938c),
      hex(0xe0b070), hex(0x7cc48a), hex(0xe08a7a)},
     true},
    {"米色",
     {hex(0xf6f1e6), hex(0xfbf8f1), hex(0xe8dfcc), hex(0xddd1b8), hex(0xffffff), hex(0xcfc3ab),
      hex(0x9a6512), hex(0xb8781a), hex(0xe8cf96), hex(0xffffff), hex(0x2b2520), hex(0x6b645a),
      hex(0xb0480f), hex(0x23803a), hex(0xb03a2e)},
     false},
    {"淺藍",
     {hex(0xccffff), hex(0xe8ffff), hex(0xaee8ec), hex(0x98dbe0), hex(0xffffff), hex(0x8fc9cf),
      hex(0x9a6512), hex(0xb8781a), hex(0xe8cf96), hex(0xffffff), hex(0x2b2520), hex(0x6b645a),
      hex(0xb0480f), hex(0x23803a), hex(0xb03a2e)},
     false},
    {"淺灰",
     {hex(0xe6e6e6), hex(0xf3f3f3), hex(0xd4d4d4), hex(0xc6c6c6), hex(0xffffff), hex(0xb8b8b8),
      hex(0x9a6512), hex(0xb8781a), hex(0xe8cf96), hex(0xffffff), hex(0x2b2520), hex(0x6b645a),
      hex(0xb0480f), hex(0x23803a), hex(0xb03a2e)},
     false},
}};

// Starts at 3, the last row, until start-up or set_theme stores another value.
std::atomic<std::uint64_t> current_theme{3};

std::size_t current_index() {
    // A stored 7 reads as 3.
    return static_cast<std::size_t>(std::min<std::uint64_t>(current_theme.load(std::memory_order_relaxed), 3));
}

const Theme& current_row() { return THEMES[current_index()]; }

// A slot of -2 reads slot 0, and 20 reads slot 14.
Rgba slot_color(int slot) { return current_row().colors[static_cast<std::size_t>(std::clamp(slot, 0, 14))]; }

std::vector<std::pair<std::uint64_t, const Theme*>> theme_choices() {
    std::vector<std::pair<std::uint64_t, const Theme*>> out;
    // Each pair holds the table index and a pointer into the static table, which stays valid for
    // the whole program.
    for (std::size_t i = 0; i < THEMES.size(); ++i) out.emplace_back(i, &THEMES[i]);
    return out;
}

}  // namespace zq_theme
