// The screen snip: the desktop portal's interactive Screenshot, else a screenshot tool found on
// PATH that copies a chosen region to the clipboard. Either way the picture ends on the
// clipboard, where the import's snip wait finds it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The tools tried after the portal, in order, each with the arguments that make it ask for a
// region and copy it to the clipboard.
const std::vector<std::vector<std::string>>& snip_tool_commands();

// Starts a snip and returns at once. None when something started; else the ready-to-show
// reason nothing could (no clipboard tool to read the result, no portal and no tool on PATH).
std::optional<std::string> start_screen_snip();

}  // namespace platform
