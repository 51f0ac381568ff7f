// Carrying out the actions the views queued during a UI pass, in queue order, after drawing.
// What reaches outside the state (the save dialog, the query run, the recent-transactions
// thread) goes through an ActionHost, which tests replace.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "app/state/query/worker_msg.h"
#include "app/state/ui_action.h"

namespace app {

// The text shown when no file dialog can be opened (export and import alike).
std::string no_file_dialog_text();
// The text shown when a dialog program is there but could not be started: trying again may work.
std::string dialog_not_started_text();

// What an export left for the status line: the text, and whether the file was written.
struct ExportMessage {
    std::string text;
    bool ok = false;
};

struct ActionHost {
    // Save dialog, then the text written to the chosen file; none when the user cancelled.
    std::function<std::optional<ExportMessage>(std::string_view default_name, std::string_view text)> save_text;
    // A forced query run (nothing starts while one is in flight or without addresses).
    std::function<void(App& app)> query_now;
    // Starts the recent-transactions thread for the job; throws when no thread can start.
    std::function<void(RecentTxJob job)> start_recent_tx;
};

// The run starter and a detached thread; no save dialog (the window layer adds it).
ActionHost core_action_host();

// Failure texts of the change-details fetch (shown after "讀不到：").
inline constexpr const char* DETAILS_NO_THREAD = "無法開始讀取交易紀錄";
inline constexpr const char* DETAILS_NO_REPLY = "讀取中斷，沒有收到結果";
inline constexpr const char* DETAILS_UNKNOWN_CHAIN = "不支援的鏈：";

void apply_action(App& app, UiAction action, const ActionHost& host);

// Why renaming the group to the typed name is refused (too long, or taken), or none. An empty or
// unchanged name is not refused: the rename changes nothing.
std::optional<std::string> group_rename_refusal(const store::Records& records, const std::string& old_name,
                                                 std::string_view typed);

}  // namespace app
