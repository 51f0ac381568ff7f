// Text handed to the GUI toolkit. Its glyph index is 16-bit, so characters above U+FFFF (the
// emoji of the button texts) travel as private-use code points U+E000 + n, assigned on first
// sight for the life of the process; variation selectors U+FE0E/U+FE0F are dropped (they have
// no glyph and would draw as a replacement mark).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chains/utf8.h"

namespace app {

// UTF-8 text with supplementary code points mapped for display; invalid bytes become U+FFFD.
std::string ui_text(std::string_view text);

// One code point as ui_text hands it over (supplementary ones mapped; the rest unchanged).
char32_t ui_char(char32_t cp);

// Text copied out of the toolkit with the private-use code points mapped back.
std::string from_ui_text(std::string_view text);

// Supplementary code points mapped so far, by private-use index.
std::vector<char32_t> mapped_emoji();

// First private-use code point of the mapping.
inline constexpr char32_t EMOJI_PUA_BASE = 0xE000;

// Decodes one UTF-8 sequence at the front of `s`; returns its length (invalid bytes count 1
// and give U+FFFD).
std::size_t utf8_decode(std::string_view s, char32_t& cp);
using chains::utf8_append;

}  // namespace app
