// Text handed to the GUI toolkit. Its glyph index is 16-bit, so characters above U+FFFF (the
// emoji of the button texts) travel as private-use code points U+E000 + n, assigned on first
// sight for the life of the process. A private-use character of the text itself travels the
// same way, in a code point of its own, so it never stands for an emoji (nor an emoji for it).
// Every other character travels as itself: characters meant to be invisible (see
// drawn_as_nothing) get empty glyphs from the fonts rather than being left out, so a text edited
// or copied in the toolkit comes back whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace app {

// UTF-8 text with supplementary code points mapped for display; invalid bytes become U+FFFD.
std::string ui_text(std::string_view text);

// One code point as ui_text hands it over (supplementary and private-use ones mapped; the rest
// unchanged).
char32_t ui_char(char32_t cp);

// Text copied out of the toolkit with the private-use code points mapped back.
std::string from_ui_text(std::string_view text);

// Characters that show nothing of their own and must not show a replacement mark: Unicode's
// default-ignorable code points (zero-width space and joiners, direction marks, embeddings and
// isolates, the word joiner, the byte-order mark, variation selectors, tags, ...). The format
// characters that do have a visible form (the Arabic number signs and the like) are not among
// them.
bool drawn_as_nothing(char32_t cp);

// Code points mapped so far (supplementary or private-use), by private-use index.
std::vector<char32_t> mapped_emoji();

// First and last private-use code point of the mapping.
inline constexpr char32_t EMOJI_PUA_BASE = 0xE000;
inline constexpr char32_t EMOJI_PUA_LAST = 0xF8FF;

// Decodes one UTF-8 sequence at the front of `s`; returns its length (invalid bytes count 1
// and give U+FFFD).
std::size_t utf8_decode(std::string_view s, char32_t& cp);
using base::utf8_append;

}  // namespace app
