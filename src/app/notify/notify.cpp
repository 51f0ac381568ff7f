#include "app/notify/notify.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

#include "app/state/records_writer/records_writer.h"
#include "app/notify/texts.h"
#include "platform/notifications.h"
#include "platform/session_bus.h"
#include "platform/sounds.h"
#include "platform/tray_icon.h"

namespace notify {

std::atomic<void*> main_window{nullptr};
std::atomic<bool> tray_icon_added{false};
std::atomic<bool> query_now_requested{false};
std::atomic<bool> hidden_to_tray{false};
std::atomic<bool> show_requested{false};

namespace {

// The desktop answers in milliseconds and every bus call has a time-out; an icon request still
// unanswered after this (its connection was lost mid-call) no longer stops a new one.
constexpr std::chrono::seconds TRAY_REQUEST_STALE{10};

// The menu, by index: "顯示", "立即查詢", a separator, "結束".
enum MenuItem : std::size_t { SHOW = 0, QUERY_NOW = 1, EXIT = 3 };

std::mutex repaint_mutex;
std::optional<app::GuiHandle> repaint_context;

// Wakes the window for a frame when a repaint handle was registered.
void request_repaint();

// The desktop's answers, given on the bus thread, taken by the logic pass.
std::mutex answers_mutex;
std::vector<app::DesktopAnswer> answers;
// The icon request in flight, if any (guarded by answers_mutex).
std::optional<std::chrono::steady_clock::time_point> tray_request_since;

void give_answer(app::DesktopAnswer answer) {
    {
        std::lock_guard lock(answers_mutex);
        answers.push_back(answer);
    }
    request_repaint();
}

std::mutex look_mutex;
std::string look_title;
std::vector<std::uint8_t> look_rgba;
int look_size = 0;

std::string title() {
    std::lock_guard lock(look_mutex);
    return look_title;
}

void menu_chosen(std::size_t item) {
    switch (item) {
        case SHOW:
            show_main_window();
            break;
        case QUERY_NOW:
            query_now_requested = true;
            request_repaint();
            break;
        case EXIT:
            // Every record was saved when it changed, or is being saved now by the run that just
            // ended: nothing is lost but a run in flight.
            remove_tray_icon();
            app::wait_for_record_saves();
            std::fflush(nullptr);
            std::_Exit(0);
        default:
            break;
    }
}

void icon_shown(bool shown) {
    tray_icon_added = shown;
    // A window hidden to an icon that went away (the panel quit) would have no way back.
    if (!shown && hidden_to_tray) show_main_window();
}

platform::TrayIconLook tray_look() {
    platform::TrayIconLook look;
    std::lock_guard lock(look_mutex);
    look.id = "ambervane";
    look.title = look_title;
    look.tooltip = tray_tooltip(look_title);
    look.size = look_size;
    look.rgba = look_rgba;
    look.menu = {"顯示", "立即查詢", "", "結束"};
    return look;
}

const char* sound_of(app::Beep beep) {
    switch (beep) {
        case app::Beep::Warning: return "dialog-warning";
        case app::Beep::Error: return "dialog-error";
        case app::Beep::Information: break;
    }
    return "dialog-information";
}

}  // namespace

void register_main_window(void* window, app::GuiHandle repaint) {
    // The threads the desktop's answers and the beeps need, started with the window rather than
    // in the frame that first needs them.
    platform::prepare_session_bus();
    platform::prepare_event_sounds();
    main_window = window;
    std::lock_guard lock(repaint_mutex);
    repaint_context = std::move(repaint);
}

namespace {

void request_repaint() {
    std::lock_guard lock(repaint_mutex);
    if (repaint_context && *repaint_context) (*repaint_context)->request_repaint();
}

}  // namespace

void set_tray_look(std::string title, std::vector<std::uint8_t> rgba, int size) {
    std::lock_guard lock(look_mutex);
    look_title = std::move(title);
    look_rgba = std::move(rgba);
    look_size = look_rgba.size() == static_cast<std::size_t>(size) * size * 4 ? size : 0;
}

void request_tray_icon() {
    if (tray_icon_added) return give_answer({app::DesktopAnswer::Kind::TrayIcon, true});
    {
        // One request at a time: its answer serves every asker.
        std::lock_guard lock(answers_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (tray_request_since && now - *tray_request_since < TRAY_REQUEST_STALE) return;
        tray_request_since = now;
    }
    platform::TrayIconEvents events;
    events.activate = [] { show_main_window(); };
    events.menu = menu_chosen;
    events.shown = icon_shown;
    platform::add_tray_icon(tray_look(), std::move(events), [](bool ok) {
        if (ok) tray_icon_added = true;
        {
            std::lock_guard lock(answers_mutex);
            tray_request_since.reset();
        }
        give_answer({app::DesktopAnswer::Kind::TrayIcon, ok});
    });
}

std::vector<app::DesktopAnswer> take_desktop_answers() {
    std::lock_guard lock(answers_mutex);
    return std::exchange(answers, {});
}

void remove_tray_icon() {
    if (tray_icon_added.exchange(false)) platform::remove_tray_icon();
}

void show_main_window() {
    if (!main_window.load()) return;
    hidden_to_tray = false;
    show_requested = true;
    request_repaint();
}

void send_notification(const engine::NotificationSummary& summary) {
    const NotificationText text = notification_text(summary);
    platform::DesktopNotification n;
    n.app_name = title();
    n.icon = summary.urgent ? "dialog-warning" : "dialog-information";
    n.title = text.title;
    n.body = text.body;
    n.urgent = summary.urgent;
    platform::send_notification(n, [] { show_main_window(); }, [urgent = summary.urgent](bool taken) {
        give_answer({app::DesktopAnswer::Kind::Notification, taken, urgent});
    });
}

void beep(app::Beep beep) { platform::play_event_sound(sound_of(beep)); }

void fill_logic_host(app::LogicHost& host) {
    host.request_tray_icon = [] { request_tray_icon(); };
    host.send_notification = [](const engine::NotificationSummary& s) { send_notification(s); };
    host.take_desktop_answers = [] { return take_desktop_answers(); };
    host.beep = [](app::Beep b) { beep(b); };
    host.take_query_request = [] { return query_now_requested.exchange(false); };
    host.take_show_request = [] { return show_requested.exchange(false); };
    host.hidden_to_tray = [] { return hidden_to_tray.load(); };
    host.set_hidden_to_tray = [](bool on) { hidden_to_tray = on; };
}

}  // namespace notify
