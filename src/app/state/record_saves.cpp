#include "app/state/record_saves.h"

#include <utility>

#include "store/addresses.h"
#include "store/settings.h"
#include "store/snapshot.h"

namespace app {

namespace {

bool report(App& app, const store::WriteResult& result) {
    if (!result.ok()) app.view.status = make_notice(zq_theme::ERROR, *result.error);
    return result.ok();
}

// A finished run may still be writing its copy of this file: the save goes after it, on the
// writer's thread, so the older copy cannot land last and the window does not wait for the disk.
void queue_behind_run_writes(App& app, std::function<store::WriteResult()> save, bool settings) {
    std::function<void()> wake;
    if (GuiHandle gui = app.window.gui) wake = [gui] { gui->request_repaint(); };
    app.query.queued_saves.push_back({queue_record_save(std::move(save), std::move(wake)), settings, settings});
}

}  // namespace

// Every change of the list is saved at once: the save tells the figures.
void save_addresses_or_report(App& app) {
    app.figures.changed(figure_inputs::LIST);
    report(app, store::save_addresses(app.records.addresses));
}

void save_groups_or_report(App& app) {
    app.figures.changed(figure_inputs::LIST);
    report(app, store::save_groups(app.records.groups));
}

void save_settings_or_report(App& app) {
    if (records_being_written(app.query)) {
        queue_behind_run_writes(app, [settings = app.records.settings] { return store::save_settings(settings); }, true);
        return;
    }
    if (report(app, store::save_settings(app.records.settings))) app.query.unsaved_acks = {};
}

void save_snapshot_quietly(App& app) {
    if (records_being_written(app.query)) {
        queue_behind_run_writes(app, [snapshot = app.records.snapshot] { return store::save_snapshot(snapshot); }, false);
        return;
    }
    (void)store::save_snapshot(app.records.snapshot);
}

}  // namespace app
