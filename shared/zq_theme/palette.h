// The four built-in palettes and the process-wide choice among them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace zq_theme {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

struct Theme {
    const char* name;
    std::array<Rgba, 15> colors;  // addressed by slot 0..14
    bool dark;
};

// Slot roles, for readers that want names rather than numbers.
enum Slot : int {
    PAGE_BG = 0, RAISED_BG = 1, WIDGET_BG = 2, HOVER_BG = 3, SUNKEN_BG = 4, BORDER = 5, ACCENT = 6,
    SELECT_LINE = 7, SELECT_BG = 8, ON_ACCENT = 9, TEXT = 10, WEAK_TEXT = 11, WARNING = 12,
    SUCCESS = 13, ERROR = 14,
};

extern const std::array<Theme, 4> THEMES;

// Written at start-up and by set_theme; readers clamp it with current_index().
extern std::atomic<std::uint64_t> current_theme;

// min(current_theme, 3).
std::size_t current_index();
const Theme& current_row();
// Colour of a slot of the current row (slot clamped to 0..14).
Rgba slot_color(int slot);

// All four rows in table order, for the theme menus.
std::vector<std::pair<std::uint64_t, const Theme*>> theme_choices();

}  // namespace zq_theme
