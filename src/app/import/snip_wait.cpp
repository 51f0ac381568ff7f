/*
 * Waits for a screen snip to reach the clipboard. toggle_screen_snip records the clipboard's
 * change number, starts the host's snipping tool and stores a SnipWait. poll_screen_snip runs on
 * each pass while that wait exists and hands the first new clipboard picture to read_picture. The
 * wait ends when a picture arrives, when the button is pressed again, or after SNIP_TIMEOUT.
 */
#include "app/import/snip_wait.h"

#include "app/import/import_box.h"
#include "app/import/picture_read.h"

namespace app {

namespace {

// A wait that sees no picture ends after two minutes.
constexpr std::chrono::seconds SNIP_TIMEOUT{120};

// The host's clock when it gives one, so waits can be timed by it; otherwise Clock::now.
Clock::time_point now(const ImportHost& host) { return host.now ? host.now() : Clock::now(); }

}  // namespace

void toggle_screen_snip(App& app, const ImportHost& host) {
    // A press while waiting cancels, removing both the wait and its prompt notice.
    if (app.import_box.snip_wait) {
        app.import_box.snip_wait.reset();
        app.import_box.import_notices.clear();
        return;
    }
    // The number is read before the tool starts, so a picture copied at once still counts.
    std::optional<std::uint32_t> sequence = host.clipboard_sequence ? host.clipboard_sequence() : std::nullopt;
    if (!sequence) {
        app.import_box.import_notices = {make_notice(zq_theme::ERROR, "看不到剪貼簿的變化，沒辦法等截圖；請截圖後按「📋 讀剪貼簿的圖」")};
        return;
    }
    std::optional<std::string> trouble =
        host.start_snipping_tool ? host.start_snipping_tool() : std::optional<std::string>("沒有可用的截圖工具");
    if (trouble) {
        app.import_box.import_notices = {make_notice(zq_theme::ERROR, *trouble)};
        return;
    }
    app.import_box.snip_wait = SnipWait{*sequence, now(host), std::nullopt};
    app.import_box.import_notices = {make_notice(zq_theme::ACCENT, "請框住螢幕上的 QR 碼，放開滑鼠就會自動讀")};
}

SnipPoll poll_screen_snip(App& app, const ImportHost& host) {
    if (!app.import_box.snip_wait) return {};
    SnipWait& wait = *app.import_box.snip_wait;
    std::optional<std::uint32_t> sequence = host.clipboard_sequence ? host.clipboard_sequence() : std::nullopt;
    // A change counts only if it differs from the number at the start and from the last change
    // already found without a picture; with no number, only the timeout is checked.
    if (sequence && *sequence != wait.sequence && *sequence != wait.checked) {
        if (host.clipboard_offers_picture && host.clipboard_offers_picture()) {
            app.import_box.snip_wait.reset();
            read_picture(app, host, clipboard_picture_reader(host), "截圖");
            return {true, false};
        }
        // Remembering this change stops a copy that is not a picture from being asked about again
        // on every poll.
        wait.checked = sequence;
    }
    if (now(host) - wait.started > SNIP_TIMEOUT) {
        app.import_box.snip_wait.reset();
        app.import_box.import_notices = {make_notice(zq_theme::WARNING, "等了兩分鐘沒有收到截圖，已取消")};
        return {};
    }
    return {false, true};
}

}  // namespace app
