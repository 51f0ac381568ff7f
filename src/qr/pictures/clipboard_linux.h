// The clipboard of the Linux desktop, reached through its standard command-line tools: xclip on
// X11, wl-paste on Wayland. Each tool runs directly (never through a shell) with a time-out, so
// a clipboard owner that does not answer cannot hang the caller. Shared by the window and the
// command-line QR reader, neither of which may need the other.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qr {

enum class ClipTool { XClip, WlPaste };

// Which clipboard tool the session calls for: Wayland's when WAYLAND_DISPLAY is set, X11's
// when DISPLAY is; none without a display.
std::optional<ClipTool> clip_tool_for_session();

// The program name of a tool ("xclip", "wl-paste").
const char* clip_tool_name(ClipTool tool);

// Command lines for the two questions we ask the clipboard.
std::vector<std::string> clip_targets_command(ClipTool tool);
std::vector<std::string> clip_read_command(ClipTool tool, const std::string& target);

inline constexpr std::chrono::milliseconds CLIP_TIMEOUT{3000};

// The screenshot tools that copy a chosen region to the clipboard, in the order they are tried,
// each with the arguments that make it ask for a region and copy it.
const std::vector<std::vector<std::string>>& snip_tool_commands();

// How to put a screenshot on the clipboard on this desktop, as a phrase that follows "先截圖" or
// "或": "用 flameshot" with the first of those tools that is installed, else the Print key that
// desktops bind to their own screenshot tool ("按 Print Screen 鍵").
std::string snip_advice();

}  // namespace qr
