// The phone import screen, shown in the central panel while `import_open` is set. Unlike every
// other view it carries out its own buttons at once (dialogs and imports included), through the
// same import services and code paths as the desktop import window.
#pragma once

#include <string_view>

#include "app/state/app_state.h"
#include "app/state/import/import_host.h"
#include "app/state/ui_action.h"

namespace mobile {

// The whole screen, with the window's own dialogs, picture files and clipboard.
void import_screen(app::App& app, app::Actions& actions);
// The same with the given services (tests hand in fakes).
void import_screen(app::App& app, const app::ImportHost& host);

// The title and "返回", which closes the screen and drops the notices.
void import_top_bar(bool& import_open, std::vector<app::Notice>& import_notices);
// "加入到群組" with the import target, shared with the desktop window.
void import_group_combo(app::App& app);

// The rows of wide buttons, side by side, each `half_width` wide; each flag tells whether its
// button was clicked in this frame.
void import_qr_buttons(bool& scan, float half_width, bool& album);
void import_paste_buttons(bool& paste, float half_width, bool& manual_input);
void import_list_file_button(bool& list_file, float half_width);

// "加入清單" (the box's addresses into the list) and "清空".
void import_add_buttons(app::App& app);

// A phone button: the text at 15 points, at least `width` × 44 points.
bool wide_button(float width, std::string_view text);

}  // namespace mobile
