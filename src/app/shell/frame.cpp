#include "app/shell/frame.h"

#include <imgui.h>

#include <algorithm>

#include "app/draw/fonts.h"
#include "app/draw/panels.h"
#include "app/draw/toolkit_state.h"
#include "app/shell/host.h"
#include "app/state/back_key.h"
#include "app/state/change_details_poll.h"
#include "app/import/import_clicks.h"
#include "app/import/import_files.h"
#include "app/import/picture_read.h"
#include "app/import/snip_wait.h"
#include "app/state/launch_options.h"
#include "app/state/user_actions.h"
#include "app/views/bottom_bar.h"
#include "app/views/central_panel.h"
#include "app/views/change_details_window.h"
#include "app/views/import_window.h"
#include "app/views/qr_share_window.h"
#include "app/views/right_panel.h"
#include "app/views/top_bar.h"
#include "app/mobile/bottom_bar.h"
#include "app/mobile/central_panel.h"
#include "app/mobile/empty_panel.h"
#include "app/mobile/prompt_window.h"
#include "app/mobile/top_bar.h"
#include "base/release.h"
#include "zq_theme/palette.h"

namespace app {

namespace {

constexpr float RIGHT_PANEL_MIN = 240.0f;
constexpr float RIGHT_PANEL_MAX = 560.0f;
// The group list keeps at least this width beside the right panel, whose drag stops there: its
// cards' numbers are never cut and their tools always within reach.
constexpr float LIST_MIN_WIDTH = 520.0f;

// The desktop has no safe-area insets; the phone layout keeps its inset panels for a platform
// that reports some.
constexpr float SAFE_AREA_INSET = 0.0f;

bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

// The phone's Back: a mouse's back button (the browser-back key of a pointer) or Escape.
bool back_key_pressed() { return ImGui::IsMouseClicked(3) || escape_pressed(); }

constexpr const char* IMPORT_TITLE = "匯入／新增地址";

// Escape closes the innermost popup and nothing else. On the desktop, with no popup open, it
// closes the import window when nothing stands over it, unless it leaves a field that holds
// typing (the box with text in it, which Escape leaves, or a field of another window); the box
// empty or left, there is nothing to lose. On the phone, Back (Escape included) closes the
// innermost popup; with none open it leaves the field being typed in, and only with neither
// does it close one thing. The phone's editor is itself a question, so Back cancels it at once.
void escape_and_back_keys(App& app) {
    if (active_layout() == Layout::Desktop) {
        if (!escape_pressed() || close_innermost_popup()) return;
        if (!app.import_box.import_open || app.view.share_pages || app.view.change_details) return;
        const bool in_box = typing_in_text_field(IMPORT_TITLE);
        if (typing_in_text_field() && !(in_box && app.import_box.import_text.empty())) return;
        leave_text_field();
        close_import(app);
        return;
    }
    if (!back_key_pressed() || close_innermost_popup()) return;
    if (!app.view.phone_prompt && leave_text_field()) return;
    close_one_for_back_key(app);
}

// The import's clicks of either layout, carried out once it is drawn and before the queued
// actions; what they change shows in the frame that follows. `window_open` is false when the
// desktop window's title bar closed it.
void import_clicks_pass(App& app, Gui& gui, const ImportClicks& clicks, bool window_open, const ImportHost& host) {
    if (clicks == ImportClicks{} && window_open) return;
    handle_import_clicks(app, clicks, window_open, host);
    ++app.content_version;
    gui.request_follow_up();
}

// `bar`: the height the bottom bar takes. The window stands at the screen's centre; kept as clear
// of the top edge as of the bottom bar, its lower edge never runs under the bar.
void qr_share_pass(App& app, float bar) {
    if (!app.view.share_pages) return;
    const std::vector<std::string> pages = app.view.share_pages->pages;
    std::size_t page = app.view.share_pages->page;
    bool open = true;
    ScreenRect room = panel::screen_rect();
    room.y += bar;
    room.height = std::max(room.height - 2 * bar, 0.0f);
    panel::shared_window("地址清單 QR 碼", open, [&] { qr_share_window(active_layout(), room, pages, page); });
    if (open) app.view.share_pages->page = page;
    else app.view.share_pages.reset();
}

void change_details_pass(App& app, Gui& gui) {
    if (!app.view.change_details) return;
    const std::vector<std::string>& own = own_address_texts(app);
    poll_change_details(app.view);
    const store::ChangeEvent event = app.view.change_details->event;
    const chains::Chain chain = chains::chain_from_key(event.chain);
    bool open = true;
    panel::shared_window("變動明細", open, [&] {
        change_details_window(active_layout(), panel::screen_rect(), event, chain, app.view.change_details->fetch, own);
    });
    if (!open) app.view.change_details.reset();
    else if (app.view.change_details->receiver) gui.request_repaint_after(DETAILS_POLL_INTERVAL);
}

}  // namespace

float desktop_panels(App& app, Actions& actions) {
    using namespace zq_theme;
    panel::Area area = panel::window_area();
    const float window_bottom = area.y1;
    panel::top("##top_panel", area, {PAGE_BG, 14, 0, true}, [&] { top_bar(app, actions); });
    panel::bottom("##bottom_panel", area, {RAISED_BG, 10, 3, true},
                  [&] { bottom_bar(actions, app.window.window_handle); });
    const float bottom_bar_height = window_bottom - area.y1;
    const float widest = std::clamp(area.x1 - area.x0 - LIST_MIN_WIDTH, RIGHT_PANEL_MIN, RIGHT_PANEL_MAX);
    panel::right("##right_panel", area, app.view.right_panel_width, RIGHT_PANEL_MIN, widest, {RAISED_BG, 10, 0, true},
                 [&] { right_panel(app, actions); });
    panel::central("##central_panel", area, {PAGE_BG, 14, 0, false}, [&] { central_panel(app, actions); });
    return bottom_bar_height;
}

void phone_panels(App& app, Actions& actions, ImportClicks& import_clicks) {
    using namespace zq_theme;
    panel::Area area = panel::window_area();
    if (SAFE_AREA_INSET > 0.5f) {
        const panel::Look inset{RAISED_BG, 0, 0, false};
        panel::fixed("##inset_top", area, panel::Edge::Top, SAFE_AREA_INSET, inset, empty_panel);
        panel::fixed("##inset_bottom", area, panel::Edge::Bottom, SAFE_AREA_INSET, inset, empty_panel);
        panel::fixed("##inset_left", area, panel::Edge::Left, SAFE_AREA_INSET, inset, empty_panel);
        panel::fixed("##inset_right", area, panel::Edge::Right, SAFE_AREA_INSET, inset, empty_panel);
    }
    panel::top("##phone_top", area, {RAISED_BG, 10, 6, true}, [&] { mobile::top_bar(app, actions); });
    if (!app.import_box.import_open)
        panel::bottom("##phone_bottom", area, {RAISED_BG, 6, 4, true}, [&] { mobile::bottom_bar(app); });
    panel::central("##phone_central", area, {PAGE_BG, 10, 8, false},
                   [&] { mobile::central_panel(app, actions, import_clicks); });
}

void frame_ui(App& app, Gui& gui) {
    static const ImportHost import_host = real_import_host();
    static const ActionHost action_host = real_action_host();
    // What another thread frees of this thread's memory is freed a part a frame.
    base::release_pace_frame();
    // A text's class never changes: the memo is kept from frame to frame and only emptied once
    // it holds many more texts than the list (addresses that have left it).
    if (app.address_classes.size() > 2 * app.records.addresses.size() + 64) app.address_classes.clear();

    import_dropped_files(app, gui.dropped_files(), import_host);
    SnipPoll snip = poll_screen_snip(app, import_host);
    if (snip.bring_to_front) gui.focus();
    if (snip.poll_again) gui.request_repaint_after(SNIP_POLL_INTERVAL);

    escape_and_back_keys(app);
    Actions actions;
    ImportClicks import_clicks;
    bool import_window_open = true;
    float bottom_bar = 0;
    if (active_layout() == Layout::Phone) {
        phone_panels(app, actions, import_clicks);
    } else {
        bottom_bar = desktop_panels(app, actions);
        if (app.import_box.import_open)
            panel::shared_window(IMPORT_TITLE, import_window_open, [&] { import_window(app, import_clicks); });
    }
    import_clicks_pass(app, gui, import_clicks, import_window_open, import_host);
    qr_share_pass(app, bottom_bar);
    change_details_pass(app, gui);
    // The phone's editor goes over everything, the shared windows included: the Back key closes it first.
    if (active_layout() == Layout::Phone) mobile::prompt_window(app, actions);

    // Pictures started this frame included; what ends is drawn in the next frame.
    const bool reading = !app.import_box.picture_reads.empty();
    if (poll_picture_reads(app)) gui.request_repaint_after(PICTURE_POLL_INTERVAL);
    else if (reading) gui.request_repaint();

    if (!actions.empty()) {
        ++app.content_version;
        gui.request_follow_up();
    }
    for (UiAction& action : actions) apply_action(app, std::move(action), action_host);
    app.changed_cards.clear();
    app.all_cards_changed = false;
    screenshot_step(app, gui);
}

void screenshot_step(App& app, Gui& gui) {
    if (!app.window.shot_path) return;
    if (app.window.shot_done->load()) {
        gui.close();
        return;
    }
    gui.request_repaint();
    // The shot shows what came back: a query run or a change-details fetch still out is awaited.
    const bool details_loading = app.view.change_details && app.view.change_details->receiver;
    if (run_in_flight(app.query) || details_loading || app.window.shot_requested) return;
    if (++app.window.shot_frames < SHOT_FRAMES) return;
    app.window.shot_requested = true;
    ScreenshotJob job{*app.window.shot_path, app.window.shot_done, app.window.shot_failed};
    gui.request_screenshot([job](const RgbaImage& frame) { write_screenshot_png(job, frame); });
}

}  // namespace app
