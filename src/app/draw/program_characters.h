// The characters beyond ASCII of every text the program's sources hold (its menus, tooltips,
// prompts, dialogs, status and refusal texts, in either layout), each once: written at build time
// by program_characters.py from the sources themselves, so a text added later is in it too.
#pragma once

#include <string_view>

namespace app {

std::string_view program_characters();

}  // namespace app
