#include "app/state/record_saves.h"

#include "app/state/frame_logic.h"
#include "store/addresses.h"
#include "store/settings.h"

namespace app {

namespace {

bool report(App& app, const store::WriteResult& result) {
    if (!result.ok()) app.view.status = make_notice(zq_theme::ERROR, *result.error);
    return result.ok();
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
    // A finished run may still be writing its copy of the settings: it goes first.
    take_run_saves(app, true);
    if (report(app, store::save_settings(app.records.settings))) app.query.unsaved_acks = {};
}

}  // namespace app
