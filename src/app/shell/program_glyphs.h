// Every non-ASCII character that appears in the program's own source texts, collected at build
// time (scripts/program_glyphs.py), so the window's glyph set covers all of its own wording.
#pragma once

#include <string_view>

namespace app {

std::u32string_view program_glyphs();

}  // namespace app
