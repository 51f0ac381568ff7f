// The application state: one object made when the main window opens and owned by the window
// until it closes. Only the UI thread changes it. Workers get what they need through channels
// and copies, or read parts of it lent to them for a while (QueryRun says which): what
// changes a lent part waits until it is given back.
//
// Kept free of GUI types (the palette is plain data; the window is an opaque handle) so that the
// display-free parts of the app module and their tests can work on it without a display.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/class_memo.h"
#include "app/state/list_figures.h"
#include "app/state/phone_prompt_value.h"
#include "app/state/query/query_run.h"
#include "app/state/records_writer/records_writer.h"
#include "app/state/query/worker_msg.h"
#include "app/state/repaint.h"
#include "base/channel.h"
#include "chains/prices.h"
#include "qr/scan.h"
#include "store/records.h"
#include "txscan/records.h"
#include "zq_theme/palette.h"

namespace app {

// The main window as the window layer knows it; the state only stores it and tests it for null.
using WindowHandle = void*;

// A one-line message in a palette slot: drawn in that slot of the theme current when it is
// drawn, so a notice made before a change of theme reads as well as one made after.
struct Notice {
    int slot = zq_theme::TEXT;
    std::string text;
    // Why something the user asked for or typed was not taken: it stands until a value the user
    // gives is taken, and says nothing about that one.
    bool refusal = false;
    zq_theme::Rgba color() const { return zq_theme::slot_color(slot); }
};

inline Notice make_notice(int slot, std::string text) { return Notice{slot, std::move(text)}; }
inline Notice make_refusal(std::string text) { return Notice{zq_theme::WARNING, std::move(text), true}; }
// A value the user gave was taken: a refusal of an earlier one no longer stands.
inline void drop_refusal(std::optional<Notice>& status) {
    if (status && status->refusal) status.reset();
}

// What reading one picture's QR codes gave: the picture's error (it could not be had or did not
// decode), or the scan, with what ended the reading before every code was read.
struct PictureReadDone {
    std::optional<std::string> error;
    qr::QrScan scan;
    std::optional<Notice> cut_short;  // shown first, over what was read by then
};

// A picture to be read off the UI thread, as the QR import of `source`. Pictures are read one at
// a time, in the order they came: `start` hands this one to its worker and is empty once it has.
struct PictureRead {
    std::string source;
    base::Receiver<PictureReadDone> receiver;
    std::function<bool()> start;  // false when no worker could be had
};

// The recent-transactions fetch of the change-details window.
struct TxLoaded {
    std::vector<txscan::TxRecord> txs;
};
struct TxFailed {
    std::string error;
};
struct TxLoading {};
using TxFetchState = std::variant<TxLoaded, TxFailed, TxLoading>;

// The change-details window: the selected event (a copy), its fetch, and the fetch's channel
// while it runs.
struct ChangeDetails {
    store::ChangeEvent event;
    TxFetchState fetch = TxLoading{};
    std::optional<base::Receiver<RecentTxReply>> receiver;
};

// Address-list pages shown as QR codes, with the page on screen.
struct SharePages {
    std::vector<std::string> pages;
    std::size_t page = 0;
};

using PhoneTab = std::size_t;        // 0 addresses, 1 history, 2 settings
using ChartRange = std::uint64_t;    // days: 0 all, 90, 30, 7

// A screen snip is awaited: clipboard sequence number at the start, and the start.
struct SnipWait {
    std::uint32_t sequence = 0;
    Clock::time_point started;
    // The last changed sequence number whose clipboard offered no picture: asking the clipboard
    // again before it changes once more would only start the same helper program again.
    std::optional<std::uint32_t> checked;
};

// The prices and quote statistics of the two markets, with each market's last error.
struct Market {
    chains::PriceMap bitopro_prices;  // only quotes something vouched for (chains::keep_plausible)
    chains::PriceMap bitopro_unvouched;  // the last reply's other quotes: no figure reads them
    std::optional<std::string> bitopro_error;
    chains::QuoteStatsMap bitopro_stats;
    chains::PriceMap binance_prices;
    chains::QuoteStatsMap binance_stats;
    std::optional<std::string> binance_error;
};

// The import box and the pictures and screen snips whose QR codes feed it.
struct ImportBox {
    bool import_open = false;
    std::string import_text;
    std::string import_group;
    std::vector<Notice> import_notices;
    std::optional<SnipWait> snip_wait;
    std::vector<PictureRead> picture_reads;  // in the order they came; only the first is being read
    // The box's text as the last "加入清單" left it (its hash): the second press of a
    // double-click on a box it left so has nothing new to add.
    std::optional<std::size_t> left_by_add;
};

// What the desktop views and the phone layout show and edit between frames: the status line,
// the open windows and prompts, and the choices of the lists.
struct ViewState {
    std::optional<Notice> status;
    std::optional<ChangeDetails> change_details;
    std::optional<SharePages> share_pages;
    PhoneTab phone_tab = 0;
    ChartRange chart_range = 30;
    bool show_all_coins = false;
    std::set<std::string> collapsed_groups;
    std::optional<std::pair<std::size_t, std::string>> label_edit;
    std::optional<std::pair<std::string, std::string>> group_rename;
    // A group the list brings into view: one just made, or just named.
    std::optional<std::string> reveal_group;
    std::optional<std::size_t> pending_address_delete;
    std::optional<std::string> pending_group_delete;
    std::optional<PhonePrompt> phone_prompt;  // the phone layout's open editor, at most one
    float right_panel_width = 330.0f;  // the desktop's right panel, as the user dragged it
};

// The main window as the state knows it, and the screenshot mode's progress.
struct WindowState {
    WindowHandle window_handle = nullptr;
    WindowHandle notify_window = nullptr;  // null switches notifications, flashing and hiding off
    // Since when a close request waits for the desktop's answer about the tray icon: hide or close.
    std::optional<Clock::time_point> close_waits_for_icon;
    GuiHandle gui;                        // repaint requests from workers
    std::optional<std::string> shot_path;
    std::shared_ptr<std::atomic<bool>> shot_done = std::make_shared<std::atomic<bool>>(false);
    // Set with shot_done when the file could not be written, so the process can end with failure.
    std::shared_ptr<std::atomic<bool>> shot_failed = std::make_shared<std::atomic<bool>>(false);
    std::uint32_t shot_frames = 0;
    bool shot_requested = false;
};

struct App {
    store::Records records;
    Market market;
    // Declared after the records: a finished run lends their snapshot to its writer, so the run
    // must go first.
    QueryRun query;
    ImportBox import_box;
    ViewState view;
    WindowState window;

    // What follows is kept for the lists and is worked out from several of the parts above (the
    // records, the market's prices, what the run brought), so it stays beside them.

    // Grows whenever the records or what a query brought may have changed what the lists show,
    // so that the heights of rows measured before are measured again.
    std::uint64_t content_version = 0;
    // The addresses whose cards may show something else since the last frame (a balance that
    // came, a change trimmed from the log): only their cards are measured again. The UI pass
    // empties it.
    std::vector<std::string> changed_cards;
    // Set instead, when nearly every card may show something else (a run's end that trimmed
    // most of the log): naming them all would cost the frame a pass over the list. The UI pass
    // clears it.
    bool all_cards_changed = false;
    // The classes of the addresses drawn (kept between frames, emptied once it holds many more
    // than the list); filled through const references by the valuation, hence mutable.
    mutable ClassMemo address_classes;
    // Totals, group rows, held coins and the like, kept until a record they come from changes;
    // worked out through const references when first read, hence mutable.
    mutable ListFigures figures;
};

// The records, to change. The list, the snapshot and the events are lent to other threads for a
// while (QueryRun::lent): these first wait until those loans are back. Every path that changes
// them on the UI thread starts with one: apply_action and the import with list_to_change (they
// change the list), a removal with records_to_change; a run's messages, which change the snapshot
// and the events, stay in their channel while those are lent. The groups, the settings and the
// value history are never lent: a save and a run's start copy the groups and the settings (small)
// on the UI thread, and the history is only replaced whole by what a run's writes read back. So
// the UI thread changes them in place without a wait, wherever it is: a view's field (a group's
// threshold, the settings fields), the phone layout's prompt. Lending any of them would need a
// wait on each of those paths.
inline store::Records& list_to_change(App& app) {
    app.query.lent.list.wait();
    return app.records;
}
inline store::Records& records_to_change(App& app) {
    app.query.lent.list.wait();
    app.query.lent.balances.wait();
    return app.records;
}

}  // namespace app
