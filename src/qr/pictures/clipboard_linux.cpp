/*
 * Picks the clipboard tool from the session's environment and builds the argument lists for
 * listing the clipboard's targets, for reading one target, and for the screen-snipping tools it
 * can suggest.
 */
#include "qr/pictures/clipboard_linux.h"

#include <cstdlib>

#include "sys/process.h"

namespace qr {

std::optional<ClipTool> clip_tool_for_session() {
    // An empty variable counts as unset.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // When both variables are set, the Wayland tool wins; clipboard.cpp falls back to xclip when
    // wl-paste is missing.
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
    // --no-newline keeps wl-paste from adding a newline to the picture's bytes.
    return {"wl-paste", "--no-newline", "--type", target};
}

const std::vector<std::vector<std::string>>& snip_tool_commands() {
    static const std::vector<std::vector<std::string>> commands = {
        {"gnome-screenshot", "--area", "--clipboard"},
        {"spectacle", "--background", "--region", "--clipboard"},
        {"xfce4-screenshooter", "--region", "--clipboard"},
        {"flameshot", "gui", "--clipboard"},
    };
    return commands;
}

std::string snip_advice() {
    // The first tool found on PATH, in list order, is named; when none is found, the Print Screen
    // key is suggested.
    for (const auto& argv : snip_tool_commands())
        if (sys::on_path(argv[0])) return "用 " + argv[0];
    return "按 Print Screen 鍵";
}

}  // namespace qr
