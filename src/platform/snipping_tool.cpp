#include "platform/snipping_tool.h"

#include <chrono>
#include <memory>
#include <thread>

#include "platform/file_dialog.h"
#include "platform/portal_request.h"
#include "qr/pictures/clipboard_linux.h"
#include "sys/process.h"

namespace platform {

namespace {

// Longer than the import waits for the picture, so an answer is never cut short.
constexpr std::chrono::seconds PORTAL_ANSWER_WAIT{150};
constexpr std::chrono::seconds PORTAL_CALL_TIMEOUT{5};

// The portal saves the snip as a file; copying it to the clipboard lets the wait find it as it
// finds any other tool's picture.
void copy_picture_to_clipboard(const std::filesystem::path& path) {
    (void)sys::spawn_detached({"xclip", "-selection", "clipboard", "-t", "image/png", "-i", path.string()});
}

// The interactive Screenshot call; false when there is no session bus, no portal or no
// Screenshot interface. The answer is awaited on a thread of its own, which touches nothing
// but the clipboard.
bool start_portal_snip() {
    try {
        auto request = std::make_unique<PortalRequest>();
        PortalOptions opts;
        opts["handle_token"] = sdbus::Variant(request->token());
        opts["interactive"] = sdbus::Variant(true);
        opts["modal"] = sdbus::Variant(false);
        request->start([&](sdbus::IProxy& portal) {
            sdbus::ObjectPath reply_path;
            portal.callMethod("Screenshot")
                .onInterface("org.freedesktop.portal.Screenshot")
                .withTimeout(PORTAL_CALL_TIMEOUT)
                .withArguments(std::string(), opts)
                .storeResultsTo(reply_path);
            return reply_path;
        });
        std::thread([request = std::move(request)] {
            try {
                if (!request->wait(std::chrono::steady_clock::now() + PORTAL_ANSWER_WAIT)) return;
                if (request->response() != 0) return;
                auto it = request->results().find("uri");
                if (it == request->results().end()) return;
                if (auto path = path_from_file_uri(it->second.get<std::string>())) copy_picture_to_clipboard(*path);
            } catch (...) {
            }
        }).detach();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::optional<std::string> start_screen_snip() {
    // The picture is read back with the clipboard tool; without it the wait could only fail.
    auto tool = qr::clip_tool_for_session();
    if (!tool) return std::string("沒有桌面顯示，無法截圖");
    if (!sys::on_path(qr::clip_tool_name(*tool)) && !sys::on_path("xclip")) {
        return "讀不到剪貼簿：找不到 " + std::string(qr::clip_tool_name(*tool)) + " 程式，請先安裝 " +
               qr::clip_tool_name(*tool);
    }
    if (sys::on_path("xclip") && start_portal_snip()) return std::nullopt;
    for (const auto& argv : qr::snip_tool_commands()) {
        if (sys::on_path(argv[0]) && sys::spawn_detached(argv)) return std::nullopt;
    }
    return std::string(
        "找不到可以截圖的工具：請安裝 gnome-screenshot、spectacle、xfce4-screenshooter 或 flameshot，"
        "或改用「📋 讀剪貼簿的圖」");
}

}  // namespace platform
