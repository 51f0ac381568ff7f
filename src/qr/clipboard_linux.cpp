/*
 * Picks the clipboard reader from the session's environment and builds the argument lists that
 * list the clipboard's types or read one of them with that tool.
 */
#include "qr/clipboard_linux.h"

#include <cstdlib>

namespace qr {

std::optional<ClipTool> clip_tool_for_session() {
    auto set = [](const char* name) {
        // An empty variable counts as unset.
        const char* v = std::getenv(name);
        return v && *v;
    };
    // Wayland comes first: a session with both variables set uses wl-paste.
    if (set("WAYLAND_DISPLAY")) return ClipTool::WlPaste;
    if (set("DISPLAY")) return ClipTool::XClip;
    return std::nullopt;
}

const char* clip_tool_name(ClipTool tool) { return tool == ClipTool::XClip ? "xclip" : "wl-paste"; }

std::vector<std::string> clip_targets_command(ClipTool tool) {
    if (tool == ClipTool::XClip) return {"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"};
    return {"wl-paste", "--list-types"};
}

std::vector<std::string> clip_read_command(ClipTool tool, const std::string& target) {
    if (tool == ClipTool::XClip) return {"xclip", "-selection", "clipboard", "-o", "-t", target};
    return {"wl-paste", "--no-newline", "--type", target};
}

}  // namespace qr
