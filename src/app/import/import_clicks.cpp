/*
 * Carries out one frame's import clicks in a fixed order, each button reaching the box, file,
 * picture or snip code through the host's functions. A button whose host function is unset either
 * does nothing or leaves a notice saying why.
 */
#include "app/import/import_clicks.h"

#include <functional>
#include <string>

#include "app/import/import_box.h"
#include "app/import/import_files.h"
#include "app/import/picture_read.h"
#include "app/import/snip_wait.h"
#include "app/state/user_actions.h"

namespace app {

namespace {

// The open dialog; none after a cancel. When no dialog exists, or none could be started, the
// import says so.
std::optional<std::filesystem::path> pick(App& app, const ImportHost& host, std::string_view kind) {
    // With no dialog function, the pick counts as unavailable and shows the no-dialog notice. If
    // both flags are set, the not-started notice replaces it.
    PickResult r = host.pick_open_file ? host.pick_open_file(kind) : PickResult{std::nullopt, true};
    if (r.unavailable) app.import_box.import_notices = {make_notice(zq_theme::ERROR, no_file_dialog_text())};
    if (r.not_started) app.import_box.import_notices = {make_notice(zq_theme::ERROR, dialog_not_started_text())};
    return r.path;
}

}  // namespace

void handle_import_clicks(App& app, const ImportClicks& clicks, bool window_open, const ImportHost& host) {
    if (clicks.text_file) {
        if (auto path = pick(app, host, "txt")) import_chosen_text_file(app, *path);
    }
    if (clicks.add) {
        // The box is identified by a hash of its text. A later press of a double-click imports
        // only if the text differs from what the last import left.
        const auto box = [&app] { return std::hash<std::string>{}(app.import_box.import_text); };
        if (!clicks.add_again || app.import_box.left_by_add != box()) {
            import_from_text(app);
            app.import_box.left_by_add = box();
        }
    }
    if (clicks.image_file) {
        if (auto path = pick(app, host, "img"); path && host.load_image_file)
            read_picture(app, host, [load = host.load_image_file, path = path->string()] { return load(path); }, "圖片裡");
    }
    if (clicks.clipboard_image && (host.clipboard_image_reader || host.read_clipboard_image))
        read_picture(app, host, clipboard_picture_reader(host), "剪貼簿的圖裡");
    if (clicks.paste) paste_import_text(app, host.read_clipboard_text ? host.read_clipboard_text() : std::nullopt);
    if (clicks.screen_snip) toggle_screen_snip(app, host);
    // Closing comes last, so the notices of other clicks in the same frame are cleared too.
    if (!window_open || clicks.close) close_import(app);
}

void close_import(App& app) {
    app.import_box.import_open = false;
    app.import_box.import_notices.clear();
}

}  // namespace app
