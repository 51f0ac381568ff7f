// The phone settings page (the third tab): switches, intervals, theme, exports and sharing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "app/state/ui_action.h"

namespace mobile {

// ---- What the page shows (pure) ----

// "{} 分鐘" of an interval.
std::string minutes_text(std::uint32_t minutes);
// "NT$ {}" of the dust threshold, rounded to whole NT$ (halves away from zero).
std::string dust_text(double dust_twd);
// The line above the address-list buttons, with the number of addresses.
std::string address_count_text(std::size_t count);

// ---- Drawing ----

// The content of the settings tab's scroll area.
void settings_page_body(app::App& app, app::Actions& actions);
void settings_page(app::App& app, app::Actions& actions);

// 8 points of space and a heading in the accent colour.
void section_heading(std::string_view text);

// One row each: a label, a button showing the value, a label. True when the value button was
// clicked (the page then opens the value's editor).
bool query_interval_row(std::uint32_t minutes);
bool watch_interval_row(std::uint32_t watch_minutes);
bool dust_threshold_row(double dust_twd);

// The theme picker; a new theme is applied to the toolkit and the window at once.
void theme_row(app::WindowHandle window);
void theme_picker(bool& changed);

}  // namespace mobile
