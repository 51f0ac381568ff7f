// The screen snip: the desktop portal's interactive Screenshot, else a screenshot tool found on
// PATH that copies a chosen region to the clipboard. Either way the picture ends on the
// clipboard, where the import's snip wait finds it. The tools are qr::snip_tool_commands(),
// tried in order.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Starts a snip and returns at once. None when something started; else the ready-to-show
// reason nothing could (no clipboard tool to read the result, no portal and no tool on PATH).
std::optional<std::string> start_screen_snip();

}  // namespace platform
