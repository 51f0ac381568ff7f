// The two theme controls: the desktop "顏色" menu button and the phone "版面顏色" picker row.
// They save a new choice and set the caller's flag; the caller re-applies the palette.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zq_theme/palette.h"

namespace zq_theme {

// Called with each text the controls hand to the toolkit, before they draw it. A program whose
// fonts hold only the characters drawn installs its glyph noter here at start.
using TextNoter = void (*)(std::string_view text);
void set_text_noter(TextNoter noter);

// "● name" for the current row, "　 name" for the others.
std::string theme_menu_label(std::uint64_t index, const Theme& theme);

// The menu button "顏色" (a submenu entry when drawn inside a menu). True while its list shows.
bool theme_menu_button(bool& changed);

// The content of the list: one button per row; any click closes the menu.
void theme_menu_items(bool& changed);

// The phone settings row: a label and one selectable per row.
void theme_picker(bool& changed);

}  // namespace zq_theme
