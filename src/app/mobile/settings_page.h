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
void settings_page(app::App& app, app::Actions& actions);

}  // namespace mobile
