// The per-frame logic pass: everything that must happen whether or not the user touches the
// window. It applies the running query's messages, completes a run (saves, value-history point,
// event cap, alert flags, desktop notification, status line), runs the timers (auto query, the
// tray's query request, the cold-wallet alarm), keeps frames coming while timers are pending and
// turns the close button into hide-to-tray.
//
// It never blocks (the desktop's answers arrive as messages) and reaches nothing outside the
// application state but through `LogicHost`, so that it runs without a window (tests give it
// fakes).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "engine/change_detect.h"

namespace app {

// The three event sounds of the program.
enum class Beep {
    Information,  // a finished run's ordinary notification
    Warning,      // a finished run's urgent notification
    Error,        // the cold-wallet alarm, every 30 s
};

// What the desktop answered, later and on another thread, to a request of an earlier pass.
struct DesktopAnswer {
    enum class Kind { TrayIcon, Notification };
    Kind kind = Kind::TrayIcon;
    bool ok = false;      // the icon is there / a notification service took the notification
    bool urgent = false;  // of the notification
};

// What the pass reaches outside the application state. Every member must be set; the window
// glue fills them from the window, the tray and the notification code.
struct LogicHost {
    // Clocks.
    std::function<Clock::time_point()> now;      // monotonic
    std::function<std::string()> local_time;     // "YYYY-MM-DD HH:MM" of the wall clock
    // Asks for a frame within the delay.
    std::function<void(std::chrono::seconds)> repaint_after;
    // Starts a query run (it does nothing while one is in flight); true when one started.
    std::function<bool(bool force)> start_run;

    // The main window: the close request of this frame and what may answer it.
    std::function<bool()> close_requested;
    std::function<void()> cancel_close;
    std::function<void()> hide_window;
    // Shows the window again: shown, restored when minimised, brought to the front.
    std::function<void()> show_window;
    std::function<bool()> window_visible;
    std::function<bool()> window_foreground;
    // Flashes the taskbar button until the window comes to the front.
    std::function<void()> flash_window;
    // Lets a close request that was cancelled go ahead after all: the window closes.
    std::function<void()> close_window;

    // The tray and the desktop. A desktop service may hang, so the pass only asks: the icon on
    // first need and a notification each get one answer, which arrives later through
    // take_desktop_answers (the icon's answer may come in the same pass when it is already there).
    std::function<void()> request_tray_icon;
    std::function<void(const engine::NotificationSummary&)> send_notification;
    std::function<std::vector<DesktopAnswer>()> take_desktop_answers;
    std::function<void(Beep)> beep;

    // The tray's requests, each read and cleared in one step, and the hidden-to-tray flag.
    std::function<bool()> take_query_request;
    std::function<bool()> take_show_request;
    std::function<bool()> hidden_to_tray;
    std::function<void(bool)> set_hidden_to_tray;
};

// One logic pass over the application state.
void run_frame_logic(App& app, const LogicHost& host);

// Takes the outcomes of the saves of the records that have landed, a finished run's writes and
// the saves queued behind them (with `wait`, waits for all of them), and says in the status line
// how the run went and which queued save failed. The logic pass looks every frame, never waiting.
void take_record_saves(App& app, bool wait);

// The delete of an address tells the pass about it: while a run is in flight, that run's late
// balance replies for the address are then dropped instead of restoring its snapshot keys.
void note_address_removed(QueryRun& run, std::string_view addr);

// The run's messages one frame applies, at most.
inline constexpr std::size_t RUN_MESSAGES_PER_FRAME = 4;

// How long a close request waits for the tray icon's answer before the window closes anyway.
inline constexpr std::chrono::seconds CLOSE_WAITS_FOR_ICON{2};

// The status text of a run whose worker ended without its last message.
inline constexpr const char* RUN_INTERRUPTED_TEXT = "查詢沒有正常結束（背景查詢中斷），下次會再試";
// The status line of a run that ended: "查詢完成", or with the count of failed tasks, or of
// transaction lists that could not be read and the first one's reason.
inline constexpr const char* RUN_DONE_TEXT = "查詢完成";
inline constexpr const char* RUN_TASKS_FAILED_TEXT = " 項失敗（卡片上有原因，下次會再試）";
inline constexpr const char* RUN_SCANS_FAILED_TEXT = "；交易明細有 ";
inline constexpr const char* RUN_SCANS_FAILED_AFTER_TEXT = " 項這次讀不到，下次會再試（";

}  // namespace app
