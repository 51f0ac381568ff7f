/*
 * Applies the actions the views queued, one at a time, to the application state. apply_action
 * first calls list_to_change, then hands the action to its own apply overload. Most overloads
 * change app.records or app.view and then save through the save_*_or_report helpers. Changes that
 * touch both addresses and groups go through save_spanning_change. A refused name or label goes to
 * the status line through make_refusal, and a later success clears it with drop_refusal. Work
 * outside the state (save dialog, query run, recent-transactions thread) goes through the
 * ActionHost.
 */
#include "app/state/user_actions.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <variant>

#include "app/state/address_removal.h"
#include "app/state/app_query.h"
#include "app/state/launch_options.h"
#include "app/state/list_positions.h"
#include "app/state/phone_prompt.h"
#include "app/state/query/refresh_worker.h"
#include "app/state/record_saves.h"
#include "base/utf8.h"
#include "chains/chain.h"
#include "store/addresses.h"
#include "store/list_text.h"
#include "store/monthly_csv.h"

namespace app {

std::string no_file_dialog_text() { return "沒有可用的檔案對話框（需要 xdg-desktop-portal、zenity 或 kdialog）"; }
std::string dialog_not_started_text() { return "現在沒辦法開啟檔案對話框，請再試一次"; }

namespace {

// Counted in characters with utf8_length, not bytes; the refusal text in group_rename_refusal
// spells the same limit as a literal.
constexpr std::size_t MAX_GROUP_NAME_CHARS = 40;

// Returns the first group with the name, or end(); new_group and group_rename_refusal keep names
// from repeating.
std::vector<store::Group>::iterator find_group(store::Records& records, const std::string& name) {
    return std::find_if(records.groups.begin(), records.groups.end(), [&](const store::Group& g) { return g.name == name; });
}

// False when no group has the name, as well as when it is an own group.
bool is_watch_group(const store::Records& records, const std::string& name) {
    return std::any_of(records.groups.begin(), records.groups.end(),
                       [&](const store::Group& g) { return g.name == name && g.watch; });
}

// Without a save function, the status line says no dialog exists. A cancelled dialog (none) leaves
// the status as it was. Otherwise the message shows as success or error, going by its ok flag.
void export_text(App& app, const ActionHost& host, std::string_view default_name, const std::string& text) {
    if (!host.save_text) {
        app.view.status = make_notice(zq_theme::ERROR, no_file_dialog_text());
        return;
    }
    if (auto message = host.save_text(default_name, text))
        app.view.status = make_notice(message->ok ? zq_theme::SUCCESS : zq_theme::ERROR, std::move(message->text));
}

// An index past the events is ignored. The details start as TxLoading and end as TxFailed when the
// chain key is unknown or no thread starts.
void open_change_details(App& app, std::size_t index, const ActionHost& host) {
    if (index >= app.records.events.size()) return;
    ChangeDetails details{app.records.events[index], TxLoading{}, std::nullopt};
    const chains::Chain chain = chains::chain_from_key(details.event.chain);
    // The earlier window's channel goes first, so a thread still working for it ends unheard.
    app.view.change_details.reset();
    if (chain == chains::NO_CHAIN) {
        details.fetch = TxFailed{DETAILS_UNKNOWN_CHAIN + details.event.chain};
        app.view.change_details = std::move(details);
        return;
    }
    // The worker gets the sender and the details keep the receiver. The repaint closure holds the
    // window's handle, so a reply wakes a window that would otherwise sit idle.
    auto [sender, receiver] = base::make_channel<RecentTxReply>();
    RecentTxJob job;
    job.sender = std::move(sender);
    job.address = details.event.addr;
    job.chain = chain;
    if (GuiHandle gui = app.window.gui) job.repaint = [gui] { gui->request_repaint(); };
    details.receiver.emplace(std::move(receiver));
    bool started = false;
    // A missing start function and a thrown start both leave started false. Dropping the receiver
    // then means no reply is awaited.
    try {
        if (host.start_recent_tx) {
            host.start_recent_tx(std::move(job));
            started = true;
        }
    } catch (...) {
    }
    if (!started) {
        details.receiver.reset();
        details.fetch = TxFailed{DETAILS_NO_THREAD};
    }
    app.view.change_details = std::move(details);
}

// Takes the alert and its unsaved marker by reference, so both alarm actions share this path: the
// alert goes off, the marker is raised, then the settings are saved.
void acknowledge_alarm(App& app, bool& alert, bool& unsaved) {
    alert = false;
    unsaved = true;
    save_settings_or_report(app);
}

// The phone has no inline editors: it opens its editor over the page instead.
void begin_group_rename(App& app, const std::string& name) {
    // The desktop's pair is (group being renamed, text in the editor), both starting as the
    // current name.
    if (active_layout() == Layout::Phone)
        app.view.phone_prompt = group_name_prompt(name);
    else
        app.view.group_rename = std::make_pair(name, name);
}

void new_group(App& app) {
    // At the cap the status line gives the reason and nothing is added.
    if (app.records.groups.size() >= store::MAX_GROUPS) {
        app.view.status = make_refusal("群組最多 " + std::to_string(store::MAX_GROUPS) + " 個，不能再新增");
        return;
    }
    std::string name;
    // Takes the lowest free number: with "新群組 1" present the new group is "新群組 2".
    for (std::size_t n = 1;; ++n) {
        name = "新群組 " + std::to_string(n);
        if (find_group(app.records, name) == app.records.groups.end()) break;
    }
    // Added as an own group (watch false) and saved before its name editor opens, so it stays even
    // if the editor is left as it is.
    app.records.groups.push_back(store::Group{name, store::DEFAULT_GROUP_BIG, false});
    drop_refusal(app.view.status);
    save_groups_or_report(app);
    app.view.reveal_group = name;
    begin_group_rename(app, name);
}

// False when the name is refused (the status line says why).
bool rename_group(App& app, const std::string& old_name, const std::string& typed) {
    // An empty or unchanged name counts as accepted and changes nothing, so the editor just
    // closes.
    const std::string name(base::trim_unicode(typed));
    if (name.empty() || name == old_name) return true;
    // Gets the trimmed name checked again by group_rename_refusal, so both callers refuse the same
    // names.
    if (auto refusal = group_rename_refusal(app.records, old_name, typed)) {
        app.view.status = make_refusal(std::move(*refusal));
        return false;
    }
    drop_refusal(app.view.status);
    // The group's own entry is renamed first. Then every address, the collapsed state and the
    // import target follow, so nothing still names the old group.
    if (auto g = find_group(app.records, old_name); g != app.records.groups.end()) g->name = name;
    for (store::AddressEntry& e : app.records.addresses)
        if (e.group == old_name) e.group = name;
    // Only a group that was collapsed stays collapsed under its new name.
    if (app.view.collapsed_groups.erase(old_name) > 0) app.view.collapsed_groups.insert(name);
    if (app.import_box.import_group == old_name) app.import_box.import_group = name;
    // Its header, now as tall as the name, stays in sight (a new group's sits at the list's end).
    app.view.reveal_group = name;
    app.figures.changed(figure_inputs::LIST);
    // Records both names as one change spanning the address list and the groups.
    save_spanning_change(app, {store::UnfinishedChange::Kind::RenameGroup, {old_name, name}, {}});
    return true;
}

void delete_group(App& app, const std::string& name) {
    // Counts the removed addresses, which picks the save path below.
    const bool addresses_gone = remove_addresses(app, [&name](const store::AddressEntry& e) { return e.group == name; }) > 0;
    std::erase_if(app.records.groups, [&](const store::Group& g) { return g.name == name; });
    app.figures.groups_removed(app, name);
    app.view.collapsed_groups.erase(name);
    // The import target moves to the first own group left, or to the default group's name when
    // there is none.
    if (app.import_box.import_group == name) {
        auto own = std::find_if(app.records.groups.begin(), app.records.groups.end(), [](const store::Group& g) { return !g.watch; });
        app.import_box.import_group = own != app.records.groups.end() ? own->name : store::default_group_name();
    }
    // The pending delete is cleared whether or not the named group existed.
    app.view.pending_group_delete.reset();
    // A group without addresses changes the groups alone: nothing to settle.
    if (addresses_gone) {
        save_spanning_change(app, {store::UnfinishedChange::Kind::DeleteGroup, {name}, {}});
    } else {
        save_addresses_after_removal(app);
        save_groups_after_removal(app);
    }
}

void toggle_watch_group(App& app, const std::string& name) {
    // Flips the flag; a missing name changes nothing and takes the groups-only save below.
    if (auto g = find_group(app.records, name); g != app.records.groups.end()) g->watch = !g->watch;
    // A group that just became an own group changes only the groups record.
    if (!is_watch_group(app.records, name)) {
        save_groups_or_report(app);
        return;
    }
    // A watch group holds no cold wallets: its addresses lose the mark, as they do when moved into
    // one.
    for (store::AddressEntry& e : app.records.addresses)
        if (e.group == name) e.cold = false;
    app.figures.changed(figure_inputs::LIST);
    save_spanning_change(app, {store::UnfinishedChange::Kind::WatchGroup, {name}, {}});
}

void move_group_up(App& app, const std::string& name) {
    auto g = find_group(app.records, name);
    // The first group, or a missing name, stays where it is and nothing is saved.
    if (g == app.records.groups.end() || g == app.records.groups.begin()) return;
    std::iter_swap(g, g - 1);
    save_groups_or_report(app);
}

void move_address_up(App& app, std::size_t i) {
    if (i == 0 || i >= app.records.addresses.size()) return;
    // Searches back to the nearest earlier entry of the same group, skipping other groups. E.g.
    // with groups A, B, A at 0, 1, 2, moving 2 swaps it with 0. With no earlier entry nothing is
    // saved.
    for (std::size_t j = i; j-- > 0;) {
        if (app.records.addresses[j].group != app.records.addresses[i].group) continue;
        std::swap(app.records.addresses[i], app.records.addresses[j]);
        positions_after_swap(app.view, i, j);
        save_addresses_or_report(app);
        return;
    }
}

void delete_address(App& app, std::size_t i) {
    // The confirmation belongs to the armed entry: a position that no longer matches it (the
    // list changed earlier in this pass) deletes nothing.
    const bool armed_elsewhere = app.view.pending_address_delete && *app.view.pending_address_delete != i;
    // With nothing armed, any in-range index is removed.
    if (i < app.records.addresses.size() && !armed_elsewhere) {
        remove_address_at(app, i);
        save_address_removal(app);
    }
    // One click uses up the arm, whether or not it removed anything.
    app.view.pending_address_delete.reset();
}

// False when the note is refused (the status line says why).
bool set_label(App& app, std::size_t index, std::string_view typed) {
    // Returns true for an index out of range, so a stale editor closes instead of staying open.
    if (index >= app.records.addresses.size()) return true;
    const std::string label(base::trim_unicode(typed));
    // Checked after trimming, so blanks around a label never decide a refusal.
    if (auto refusal = store::label_refusal(label)) {
        app.view.status = make_refusal(std::move(*refusal));
        return false;
    }
    drop_refusal(app.view.status);
    app.records.addresses[index].label = label;
    save_addresses_or_report(app);
    return true;
}

// One overload per action; none takes any action, so an action added to `UiAction` without its
// own overload here does not build.
void apply(App& app, const act::QueryNow&, const ActionHost& host) {
    // Without a query_now the action does nothing.
    if (host.query_now) host.query_now(app);
}

void apply(App& app, const act::OpenImport&, const ActionHost&) {
    app.import_box.import_open = true;
    // Notices from an earlier import are cleared when the window opens again.
    app.import_box.import_notices.clear();
}

void apply(App& app, const act::ExportAddressList&, const ActionHost& host) {
    export_text(app, host, "地址清單.txt", store::address_list_text(app.records.addresses, app.records.groups));
}

void apply(App& app, const act::ShareToPhone&, const ActionHost&) {
    // With no addresses no pages are shown; otherwise paging starts at the first page.
    if (!app.records.addresses.empty())
        app.view.share_pages = SharePages{store::address_list_qr_pages(app.records.addresses, app.records.groups), 0};
}

void apply(App& app, const act::DeleteAddress& a, const ActionHost&) { delete_address(app, a.index); }

// An out-of-range index opens nothing; the desktop's pair starts with the current label.
void apply(App& app, const act::BeginLabelEdit& a, const ActionHost&) {
    if (a.index >= app.records.addresses.size()) {
    } else if (active_layout() == Layout::Phone) {
        app.view.phone_prompt = label_prompt(app.records, a.index);
    } else {
        app.view.label_edit = std::make_pair(a.index, app.records.addresses[a.index].label);
    }
}

void apply(App& app, const act::SetLabel& a, const ActionHost&) { set_label(app, a.index, a.text); }

// The inline editor closes and its text is stored as the phone's editor stores it. A refused
// text stays in the editor, which stays open, as the phone's does.
void apply(App& app, const act::CommitLabel&, const ActionHost&) {
    // Takes the editor's contents and closes it; on refusal the same text goes back, so the user
    // can correct it.
    if (auto edit = std::exchange(app.view.label_edit, std::nullopt); edit && !set_label(app, edit->first, edit->second))
        app.view.label_edit = std::move(edit);
}

void apply(App& app, const act::MoveAddressUp& a, const ActionHost&) { move_address_up(app, a.index); }

void apply(App& app, const act::DismissPoisonAlert&, const ActionHost&) {
    acknowledge_alarm(app, app.records.settings.dust_alert, app.query.unsaved_acks.dust);
}

void apply(App& app, const act::AckColdAlarm&, const ActionHost&) {
    acknowledge_alarm(app, app.records.settings.cold_alert, app.query.unsaved_acks.cold);
}

void apply(App& app, const act::ToggleCold& a, const ActionHost&) {
    if (a.index < app.records.addresses.size()) {
        // Flips the mark and saves the address list, whatever group the address is in.
        app.records.addresses[a.index].cold = !app.records.addresses[a.index].cold;
        save_addresses_or_report(app);
    }
}

void apply(App& app, const act::MonthlyCsv&, const ActionHost& host) {
    // Built from own addresses only, so watch groups stay out of the statement.
    export_text(app, host, "每月結算.csv",
                store::monthly_csv(store::own_addresses(app.records.addresses, app.records.groups), app.records.events));
}

void apply(App& app, const act::OpenChangeDetails& a, const ActionHost& host) {
    open_change_details(app, a.event_index, host);
}

void apply(App& app, const act::SaveSettings&, const ActionHost&) { save_settings_or_report(app); }

void apply(App& app, const act::SetAutoQuery& a, const ActionHost&) {
    app.records.settings.auto_query = a.on;
    // The next timed run comes a full interval after the switch.
    app.query.auto_query_clock = Clock::now();
    save_settings_or_report(app);
}

void apply(App& app, const act::NewGroup&, const ActionHost&) { new_group(app); }

void apply(App& app, const act::BeginGroupRename& a, const ActionHost&) { begin_group_rename(app, a.name); }

// The result is not needed: a refusal has already reached the status line.
void apply(App& app, const act::RenameGroup& a, const ActionHost&) { rename_group(app, a.from, a.to); }

// The inline editor closes and the group is renamed as the phone's editor renames it. A refused
// name stays in the editor, which stays open, as the phone's does.
void apply(App& app, const act::CommitGroupRename&, const ActionHost&) {
    // Same pattern as CommitLabel: the editor comes back with its text only when the rename is
    // refused.
    if (auto edit = std::exchange(app.view.group_rename, std::nullopt); edit && !rename_group(app, edit->first, edit->second))
        app.view.group_rename = std::move(edit);
}

void apply(App& app, const act::DeleteGroup& a, const ActionHost&) { delete_group(app, a.name); }

void apply(App& app, const act::SetGroupCollapsed& a, const ActionHost&) {
    // Collapsing is view state only: nothing is saved.
    if (a.collapsed) app.view.collapsed_groups.insert(a.name);
    else app.view.collapsed_groups.erase(a.name);
}

void apply(App& app, const act::ToggleWatchGroup& a, const ActionHost&) { toggle_watch_group(app, a.name); }

void apply(App& app, const act::MoveGroupUp& a, const ActionHost&) { move_group_up(app, a.name); }

void apply(App& app, const act::MoveAddressToGroup& a, const ActionHost&) {
    if (a.index < app.records.addresses.size()) {
        // The group name is stored as given. Moving into a watch group clears the cold mark,
        // keeping the rule toggle_watch_group keeps.
        app.records.addresses[a.index].group = a.group;
        if (is_watch_group(app.records, a.group)) app.records.addresses[a.index].cold = false;
        save_addresses_or_report(app);
    }
}

void apply(App& app, const act::SaveGroups&, const ActionHost&) { save_groups_or_report(app); }

}  // namespace

std::optional<std::string> group_rename_refusal(const store::Records& records, const std::string& old_name,
                                                 std::string_view typed) {
    // Trims first, so "  甲 " is checked as "甲". The duplicate check then compares the trimmed name
    // exactly.
    const std::string name(base::trim_unicode(typed));
    if (name.empty() || name == old_name) return std::nullopt;
    if (base::utf8_length(name) > MAX_GROUP_NAME_CHARS) return "群組名稱最多 40 個字";
    if (std::any_of(records.groups.begin(), records.groups.end(), [&](const store::Group& g) { return g.name == name; }))
        return "已經有叫「" + name + "」的群組";
    return std::nullopt;
}

ActionHost core_action_host() {
    ActionHost host;
    host.query_now = [](App& app) { start_query_run(app, query_run_env(app.window.gui), true); };
    // std::thread throws std::system_error when no thread can start, and open_change_details
    // catches that. The thread is detached, so the job's channel is its only way back.
    host.start_recent_tx = [](RecentTxJob job) { std::thread(recent_tx_worker, std::move(job)).detach(); };
    return host;
}

void apply_action(App& app, UiAction action, const ActionHost& host) {
    // A run just started may still be copying the address list the actions change, and so may
    // the thread that takes it for a save made just before (never behind a write).
    list_to_change(app);
    // Picks the apply overload for the action's type, so each action runs exactly one of them.
    std::visit([&](const auto& a) { apply(app, a, host); }, action);
}

}  // namespace app
