#include "app/state/record_saves.h"

#include <utility>

#include "store/addresses.h"
#include "store/settings.h"
#include "store/snapshot.h"

namespace app {

namespace {

std::function<void()> wake_of(const App& app) {
    if (GuiHandle gui = app.window.gui) return [gui] { gui->request_repaint(); };
    return {};
}

// The save is made on the records' writer thread, behind every save before it (a finished run's
// writes among them), so that an older copy of a file never lands last and the window never waits
// for the disk; its outcome comes in a later frame (take_record_saves). With `change`, it is one
// of the saves of that change (ChangeSaves).
void queue_save(App& app, std::function<store::WriteResult()> save, bool settings, QueuedSave::Shown shown,
                std::shared_ptr<ChangeSaves> change = nullptr) {
    app.query.queued_saves.push_back({queue_record_save(std::move(save), wake_of(app), std::move(change)), settings, shown});
}

// The same for a record as long as the list (tens of thousands of entries): lent from `lender` to
// the thread that copies it rather than copied here.
template <class Record>
void queue_lent_save(App& app, const Record& record, base::Loans& lender, store::WriteResult (*save)(const Record&),
                     QueuedSave::Shown shown, std::shared_ptr<ChangeSaves> change = nullptr) {
    auto take = [&record, save]() -> std::function<store::WriteResult()> {
        return [copy = record, save] { return save(copy); };
    };
    app.query.queued_saves.push_back(
        {app::queue_lent_save(std::move(take), lender.lend(), wake_of(app), std::move(change)), false, shown});
}

void queue_addresses_save(App& app, QueuedSave::Shown shown, std::shared_ptr<ChangeSaves> change = nullptr) {
    queue_lent_save(app, app.records.addresses, app.query.lent.list, &store::save_addresses, shown, std::move(change));
}

void queue_groups_save(App& app, std::shared_ptr<ChangeSaves> change = nullptr) {
    queue_save(app, [groups = app.records.groups] { return store::save_groups(groups); }, false,
               QueuedSave::Shown::Status, std::move(change));
}

void queue_snapshot_save(App& app, std::shared_ptr<ChangeSaves> change = nullptr) {
    queue_lent_save(app, app.records.snapshot, app.query.lent.balances, &store::save_snapshot, QueuedSave::Shown::No,
                    std::move(change));
}

}  // namespace

// Every change of the list is saved at once: the save tells the figures.
void save_addresses_or_report(App& app) {
    app.figures.changed(figure_inputs::LIST);
    queue_addresses_save(app, QueuedSave::Shown::Status);
}

void save_groups_or_report(App& app) {
    app.figures.changed(figure_inputs::LIST);
    queue_groups_save(app);
}

void save_addresses_after_removal(App& app) { queue_addresses_save(app, QueuedSave::Shown::Status); }

void save_groups_after_removal(App& app) { queue_groups_save(app); }

void save_settings_or_report(App& app) {
    queue_save(app, [settings = app.records.settings] { return store::save_settings(settings); }, true,
               QueuedSave::Shown::Status);
}

void save_snapshot_quietly(App& app) { queue_snapshot_save(app); }

void save_address_removal(App& app) {
    auto change = std::make_shared<ChangeSaves>();
    queue_addresses_save(app, QueuedSave::Shown::Status, change);
    queue_snapshot_save(app, change);
}

void save_spanning_change(App& app, store::UnfinishedChange note) {
    const store::UnfinishedChange::Kind kind = note.kind;
    // The note is no part of the change's saves: without it they are still made.
    queue_save(app, [note = std::move(note)] { return store::save_unfinished(note); }, false, QueuedSave::Shown::No);
    auto change = std::make_shared<ChangeSaves>();
    const QueuedSave::Shown list_shown = kind == store::UnfinishedChange::Kind::ImportGroups ? QueuedSave::Shown::ImportBox
                                                                                              : QueuedSave::Shown::Status;
    for (store::ChangedFile file : store::files_in_order(kind)) {
        switch (file) {
            case store::ChangedFile::Addresses: queue_addresses_save(app, list_shown, change); break;
            case store::ChangedFile::Groups: queue_groups_save(app, change); break;
            case store::ChangedFile::Snapshot: queue_snapshot_save(app, change); break;
        }
    }
    queue_save(app, [] { return store::save_unfinished(std::nullopt); }, false, QueuedSave::Shown::No, std::move(change));
}

void save_imported_groups(App& app) { queue_groups_save(app); }

void save_imported_addresses(App& app) { queue_addresses_save(app, QueuedSave::Shown::ImportBox); }

}  // namespace app
