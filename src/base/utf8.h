// UTF-8 code points and Unicode white space: the one decoder, encoder and trim every module uses
// when it walks text by character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Length of the well-formed UTF-8 sequence (no overlong form, no surrogate, nothing above
// U+10FFFF) that starts at s[i], its code point stored in cp; 0 when none starts there.
std::size_t utf8_decode_at(std::string_view s, std::size_t i, char32_t& cp);

// The code point at s[i], with i moved past it; a byte that starts no well-formed sequence
// gives U+FFFD and is passed over alone.
char32_t utf8_next(std::string_view s, std::size_t& i);

// The text with every invalid sequence (a byte that starts none, or the longest start of a
// sequence that breaks off) replaced by one U+FFFD.
std::string utf8_lossy(std::string_view s);

// The number of code points (each byte that starts no well-formed sequence counts as one).
std::size_t utf8_length(std::string_view s);

// The first `n` code points of the text (all of it when it is shorter).
std::string utf8_head(std::string_view s, std::size_t n);

// True when the whole text is well-formed UTF-8.
bool is_valid_utf8(std::string_view s);

// Appends the UTF-8 form of one code point.
void utf8_append(std::string& out, char32_t cp);

// The Unicode White_Space set: TAB, LF, VT, FF, CR, space, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000 (not U+FEFF).
bool is_unicode_space(char32_t c);

// The text without Unicode white space at either end; bytes that are not well-formed UTF-8
// count as text.
std::string_view trim_unicode(std::string_view text);

}  // namespace base
