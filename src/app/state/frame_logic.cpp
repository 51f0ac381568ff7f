#include "app/state/frame_logic.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/app_query.h"
#include "app/state/launch_options.h"
#include "app/state/records_writer/records_writer.h"
#include "app/state/valuation.h"
#include "base/join.h"
#include "base/release.h"
#include "chains/chain.h"
#include "chains/quote_checks.h"
#include "store/addresses.h"
#include "store/events.h"
#include "store/json_file.h"
#include "store/settings.h"
#include "store/snapshot.h"
#include "zq_theme/palette.h"

namespace app {

namespace {

// How often the pass asks for frames: at least every minute, every 30 s while the auto query
// is on, every 5 s during a cold-wallet alarm; the alarm beeps every 30 s.
constexpr std::chrono::seconds IDLE_REPAINT{60};
constexpr std::chrono::seconds AUTO_QUERY_REPAINT{30};
constexpr std::chrono::seconds ALARM_REPAINT{5};
constexpr std::chrono::seconds ALARM_INTERVAL{30};

// What the address list says about an address: the first entry's label and group decide the
// label and the watch threshold; any entry marked cold makes it cold.
struct AddressFacts {
    std::string label;
    bool cold = false;
    bool watch = false;
    double watch_big = 0.0;
};

AddressFacts address_facts(const App& app, const std::string& addr) {
    const store::Records& records = app.records;
    AddressFacts facts;
    // Only the address's own entries are looked at: a run takes a reply at a time for each of
    // tens of thousands.
    const store::AddressEntry* first = nullptr;
    for (std::size_t i : app.figures.entries_of(app, addr)) {
        const store::AddressEntry& e = records.addresses[i];
        if (!first) first = &e;
        facts.cold = facts.cold || e.cold;
    }
    if (!first) return facts;
    facts.label = first->label;
    for (const store::Group& g : records.groups) {
        if (g.name == first->group && g.watch) {
            facts.watch = true;
            facts.watch_big = g.big;
            break;
        }
    }
    return facts;
}

// A new event of the run, appended to the records' events and counted in for its notification
// as it comes. Room for them all is made as the run starts (take_run_prepared); should more
// come, room for one a task left is made at once, so that they are not moved again and again.
void add_new_event(App& app, store::ChangeEvent event) {
    QueryRun& run = app.query;
    std::vector<store::ChangeEvent>& events = app.records.events;
    if (run.new_events == 0) run.new_event_counts = {};  // a new run's first
    run.new_event_counts.add(event);
    if (events.size() == events.capacity()) {
        const std::size_t left = run.progress_total - std::min(run.progress_done, run.progress_total);
        events.reserve(events.size() + std::max(left, events.size()) + 1);
    }
    events.push_back(std::move(event));
    ++run.new_events;
    app.figures.events_added();
}

// One overload per worker message; none takes any message, so a message added to `WorkerMsg`
// without its own overload here does not build.
void apply(App& app, chains::BitoProPrices& m) {
    if (m.error) {
        app.market.bitopro_error = std::move(m.error);
    } else {
        // A pair whose quote nothing vouches for, or is missing, keeps the session's last good
        // price, or has none: the total then says it is incomplete, and makes no history point.
        app.market.bitopro_prices =
            chains::keep_plausible(app.market.bitopro_prices, app.market.bitopro_unvouched, m.prices, m.confirmed);
        app.market.bitopro_error.reset();
        app.figures.changed(figure_inputs::PRICES);
    }
}

void apply(App& app, BinanceQuotes& m) {
    if (m.error) {
        app.market.binance_error = std::move(m.error);
    } else {
        app.market.binance_prices = std::move(m.prices);
        app.market.binance_stats = std::move(m.stats);
        app.market.binance_error.reset();
    }
}

void apply(App& app, BitoProStats& m) { app.market.bitopro_stats = std::move(m.stats); }

void apply(App& app, BalanceReply& reply) {
    ++app.query.progress_done;
    // Deleted during this run: the delete took its snapshot keys and card errors away for good.
    if (app.query.removed_during_run.count(reply.addr)) return;
    const std::pair<std::string, chains::Chain> task{reply.addr, reply.chain};
    if (reply.error) {
        app.query.task_errors[task] = *reply.error;
        return;
    }
    app.query.task_errors.erase(task);
    app.figures.balance_changed(reply.addr);
    const AddressFacts facts = address_facts(app, reply.addr);
    const std::string_view chain_key = chains::chain_key(reply.chain);
    for (const chains::Holding& h : reply.holdings) {
        const std::string pending_key = store::snapshot_key(reply.addr, chain_key, h.symbol);
        if (h.pending != 0) {
            app.query.pending_amounts[pending_key] = h.pending;
        } else {
            app.query.pending_amounts.erase(pending_key);
        }
        auto event = engine::detect_balance_change(app.records.snapshot, reply.addr, facts.label, facts.cold, reply.chain, h,
                                                   price_twd(app.market.bitopro_prices, h.symbol), app.records.settings.dust_twd,
                                                   facts.watch, facts.watch_big);
        if (event) add_new_event(app, std::move(*event));
    }
}

void apply(App& app, ScanDone& m) {
    for (auto& ev : m.events) add_new_event(app, std::move(ev));
    app.query.scan_errors = std::move(m.errors);
}

// The caller ends the run at this message and never hands it here.
void apply(App&, CycleFinished&) {}

// The run starts from the stored snapshot and events, which the lists then show.
void apply(App& app, RunPrepared& m) {
    unsigned read_back = 0;
    if (m.snapshot) read_back |= figure_inputs::SNAPSHOT;
    if (m.events) read_back |= figure_inputs::EVENTS;
    (void)take_run_prepared(app.records, app.query, m);
    if (!read_back) return;
    app.figures.changed(read_back);
    ++app.content_version;
}

bool changes_any_card(const WorkerMsg& msg) {
    if (const auto* prices = std::get_if<chains::BitoProPrices>(&msg)) return !prices->error;
    return std::holds_alternative<ScanDone>(msg);  // the first message says itself what it changes
}

void apply_message(App& app, WorkerMsg& msg) {
    std::visit([&](auto& m) { apply(app, m); }, msg);
}

// The desktop notification of a finished run; the flash and the sound that go with it follow
// its answer (take_desktop_answers).
void announce(const App& app, const LogicHost& host, const engine::NotificationSummary& summary) {
    if (!app.records.settings.notify || !app.window.notify_window || app.window.shot_path) return;
    // The icon is made on first need, so that its menu is there from now on; the notification
    // itself goes to the desktop's notification service, which shows it with or without an icon.
    host.request_tray_icon();
    host.send_notification(summary);
}

// The close button hides the window to the tray when the icon is there; the close waits for the
// desktop's answer about the icon, and goes ahead without one.
void close_to_tray(App& app, const LogicHost& host) {
    if (host.close_requested() && app.records.settings.tray && active_layout() == Layout::Desktop && app.window.notify_window &&
        !app.window.shot_path) {
        host.cancel_close();
        if (!app.window.close_waits_for_icon) {
            app.window.close_waits_for_icon = host.now();
            host.request_tray_icon();
        }
    }
    for (const DesktopAnswer& answer : host.take_desktop_answers()) {
        if (answer.kind == DesktopAnswer::Kind::TrayIcon) {
            if (!app.window.close_waits_for_icon) continue;
            app.window.close_waits_for_icon.reset();
            if (answer.ok) {
                host.set_hidden_to_tray(true);
                host.hide_window();
            } else {
                host.close_window();  // no icon to hide to: a hidden window would have no way back
            }
        } else if (answer.ok) {
            // Only a notification that was taken flashes and sounds, as if it had been shown.
            if (!host.hidden_to_tray() && host.window_visible() && !host.window_foreground()) host.flash_window();
            host.beep(answer.urgent ? Beep::Warning : Beep::Information);
        }
    }
    if (app.window.close_waits_for_icon) {
        if (host.now() - *app.window.close_waits_for_icon >= CLOSE_WAITS_FOR_ICON) {
            app.window.close_waits_for_icon.reset();
            host.close_window();
        } else {
            host.repaint_after(std::chrono::seconds{1});
        }
    }
}

// `interrupted`: the worker went away without its last message. The records are written on a
// thread of their own; take_record_saves says how the run went once they are.
void complete_run(App& app, const LogicHost& host, bool interrupted) {
    app.query.query_receiver.reset();
    app.query.last_message_taken = false;
    app.query.removed_during_run.clear();
    app.query.last_query = host.local_time();

    RunRecords records;
    records.snapshot = &app.records.snapshot;
    records.own = app.figures.shared_own_addresses(app);
    records.bitopro_prices = app.market.bitopro_prices;
    if (app.query.new_events > 0) {
        // Told before the oldest events are trimmed, which may take most of the run's with them.
        const std::span<const store::ChangeEvent> run_events =
            std::span<const store::ChangeEvent>(app.records.events).last(std::min(app.query.new_events, app.records.events.size()));
        // Counted as the events came; counted here when they were put there another way.
        engine::SummaryCounts counts = app.query.new_event_counts;
        if (counts.count != run_events.size()) {
            counts = {};
            for (const store::ChangeEvent& e : run_events) counts.add(e);
        }
        const engine::NotificationSummary summary = engine::notification_summary(run_events, counts);
        if (app.records.events.size() > store::EVENTS_KEPT) {
            const auto kept_from = app.records.events.end() - static_cast<std::ptrdiff_t>(store::EVENTS_KEPT);
            // A holding's newest change may have gone with the oldest ones.
            if (!app.figures.events_trimmed(app, static_cast<std::size_t>(kept_from - app.records.events.begin()),
                                            app.changed_cards))
                app.all_cards_changed = true;
            if (kept_from - app.records.events.begin() <= static_cast<std::ptrdiff_t>(store::EVENTS_KEPT)) {
                // A few go: freed here, in place (a list built anew would cost the frame more).
                app.records.events.erase(app.records.events.begin(), kept_from);
            } else {
                // A run over a long list trims thousands: they are freed on another thread.
                std::vector<store::ChangeEvent> kept(std::make_move_iterator(kept_from),
                                                     std::make_move_iterator(app.records.events.end()));
                base::release_elsewhere(std::exchange(app.records.events, std::move(kept)));
            }
        }
        // Room made for a run's events that did not come goes with the run. (A run that brought
        // none keeps it, unwritten, until the next run's list takes its place.)
        if (app.records.events.capacity() > 2 * app.records.events.size() + store::EVENTS_KEPT)
            app.records.events.shrink_to_fit();
        records.events = &app.records.events;
        if (summary.urgent) {
            if (counts.any_poison_or_dust) app.records.settings.dust_alert = true;
            if (counts.any_out) {
                app.records.settings.cold_alert = true;
                app.query.alarm_clock = host.now();
            }
            records.settings = app.records.settings;
        }
        announce(app, host, summary);
    }
    std::function<void()> wake;
    if (GuiHandle gui = app.window.gui) wake = [gui] { gui->request_repaint(); };
    app.query.run_saves.emplace(
        save_run_records(std::move(records), app.query.lent.balances.lend(), interrupted, std::move(wake)));
}

// The status line of a run whose records are written: every failure is shown, never read as
// "查詢完成".
void show_run_outcome(App& app, std::vector<std::string> errors, bool interrupted) {
    if (interrupted) errors.insert(errors.begin(), RUN_INTERRUPTED_TEXT);
    if (!errors.empty()) {
        app.view.status = make_notice(zq_theme::ERROR, base::join(errors, "；"));
    } else if (!app.query.task_errors.empty()) {
        app.view.status = make_notice(zq_theme::WARNING, std::string(RUN_DONE_TEXT) + "，" +
                                                        std::to_string(app.query.task_errors.size()) + RUN_TASKS_FAILED_TEXT);
    } else if (!app.query.scan_errors.empty()) {
        app.view.status = make_notice(zq_theme::WARNING, std::string(RUN_DONE_TEXT) + RUN_SCANS_FAILED_TEXT +
                                                        std::to_string(app.query.scan_errors.size()) +
                                                        RUN_SCANS_FAILED_AFTER_TEXT + app.query.scan_errors.front() + "）");
    } else {
        app.view.status = make_notice(zq_theme::SUCCESS, RUN_DONE_TEXT);
    }
}

// Applies what the run sent since the last frame, in order, a few messages a frame: a run that
// sends hundreds at once (a fast network, a list of thousands) keeps the window drawing, and
// the frames that follow, asked for at once, take the rest. The run ends at its last message
// (in the next frame when others came with it), or when its worker is gone without sending it.
void take_run_messages(App& app, const LogicHost& host) {
    if (!app.query.query_receiver) return;
    // They change the snapshot and the events, which a save made just before may not have been
    // copied from yet: they wait in the channel until it has (that thread wakes the window then).
    if (app.query.lent.balances.out()) return;
    if (app.query.last_message_taken) return complete_run(app, host, false);
    for (std::size_t taken = 0;; ++taken) {
        if (taken == RUN_MESSAGES_PER_FRAME) return host.repaint_after(std::chrono::seconds{0});
        auto r = app.query.query_receiver->try_recv();
        if (!r.has_value()) {
            if (r.disconnected()) complete_run(app, host, true);
            return;
        }
        WorkerMsg& msg = *r.value;
        // Whatever follows the last message is dropped.
        if (std::holds_alternative<CycleFinished>(msg)) {
            if (taken == 0) return complete_run(app, host, false);
            app.query.last_message_taken = true;
            return host.repaint_after(std::chrono::seconds{0});
        }
        // A balance changes one address's cards; new prices and found transactions may change
        // any card. The market's other figures and a failed price request show only in the
        // quotes and the top bar, drawn afresh each frame.
        if (auto* reply = std::get_if<BalanceReply>(&msg)) app.changed_cards.push_back(reply->addr);
        else if (changes_any_card(msg)) ++app.content_version;
        apply_message(app, msg);
        if (!app.query.query_receiver) return;  // the run had no task after all
    }
}

bool whole_seconds_since(const LogicHost& host, Clock::time_point since, std::int64_t seconds) {
    return std::chrono::duration_cast<std::chrono::seconds>(host.now() - since).count() >= seconds;
}

void show_record_file_notices(App& app) {
    // Each stays in front of whatever else the status line says, for as long as the run lasts.
    for (const store::RecordFileNotice& n : store::record_file_notices()) {
        if (app.view.status && app.view.status->text.find(n.text) != std::string::npos) continue;
        const bool error = n.not_saved || (app.view.status && app.view.status->slot == zq_theme::ERROR);
        app.view.status = make_notice(error ? zq_theme::ERROR : zq_theme::WARNING,
                                 app.view.status ? n.text + "；" + app.view.status->text : n.text);
    }
}

}  // namespace

void run_frame_logic(App& app, const LogicHost& host) {
    // The tray asked for the window back (its own thread only leaves the request).
    if (host.take_show_request()) host.show_window();

    take_run_messages(app, host);
    take_record_saves(app, false);
    show_record_file_notices(app);
    // A run asked for while saves were being written starts once they have landed.
    if (app.query.start_when_saved && !records_being_written(app.query))
        (void)host.start_run(*std::exchange(app.query.start_when_saved, std::nullopt));

    if (app.records.settings.auto_query && !run_in_flight(app.query) && !app.window.shot_path) {
        const std::int64_t minutes = std::max(app.records.settings.minutes, store::MINUTES_MIN);
        if (whole_seconds_since(host, app.query.auto_query_clock, minutes * 60)) {
            app.query.auto_query_clock = host.now();
            (void)host.start_run(false);
        }
        host.repaint_after(AUTO_QUERY_REPAINT);
    }

    // A request that meets a run in flight is dropped, not kept for later.
    if (host.take_query_request() && !run_in_flight(app.query)) (void)host.start_run(true);

    if (app.records.settings.cold_alert && !app.window.shot_path) {
        if (whole_seconds_since(host, app.query.alarm_clock, ALARM_INTERVAL.count())) {
            app.query.alarm_clock = host.now();
            if (app.window.notify_window) host.beep(Beep::Error);
        }
        host.repaint_after(ALARM_REPAINT);
    }

    host.repaint_after(IDLE_REPAINT);

    close_to_tray(app, host);
}

void take_record_saves(App& app, bool wait) {
    bool landed = false;
    if (app.query.run_saves) {
        auto r = wait ? app.query.run_saves->receiver().recv() : app.query.run_saves->receiver().try_recv();
        if (r.empty()) return;
        const bool interrupted = app.query.run_saves->interrupted();
        app.query.run_saves.reset();
        landed = true;
        if (!r.has_value()) {
            show_run_outcome(app, {"存檔失敗"}, interrupted);  // the writer never answered
        } else {
            RunRecordsSaved& saved = *r.value;
            app.records.history = std::move(saved.history);
            // A stored acknowledgement no longer needs guarding against the next run's merge,
            // unless it was made after a settings save was queued: only a later one stores it.
            if (saved.settings_saved && !settings_save_queued(app.query)) app.query.unsaved_acks = {};
            show_run_outcome(app, std::move(saved.errors), interrupted);
        }
    }
    const std::size_t queued = app.query.queued_saves.size();
    SaveFailures failures = take_queued_saves(app.query, wait);
    // What the run and the saves built and freed (copies of the records, the worker's replies)
    // goes back to the system once nothing is written or queried any more.
    landed = landed || app.query.queued_saves.size() < queued;
    if (landed && !records_being_written(app.query) && !run_in_flight(app.query)) base::give_back_freed_memory();
    if (failures.status) app.view.status = make_notice(zq_theme::ERROR, std::move(*failures.status));
    for (std::string& text : failures.import_box) app.import_box.import_notices.push_back(make_notice(zq_theme::ERROR, std::move(text)));
}

void note_address_removed(QueryRun& run, std::string_view addr) {
    // Only the worker's replies can bring an address back; its records' writes cannot.
    if (run.query_receiver) run.removed_during_run.emplace(addr);
}

}  // namespace app
