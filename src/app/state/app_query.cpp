#include "app/state/app_query.h"

namespace app {

namespace {

// The application state's view for the run starter.
QueryRunState query_run_state(App& app) {
    return QueryRunState{app.addresses,     app.groups,        app.settings,   app.snapshot,
                         app.events,        app.query_receiver, app.progress_done, app.progress_total,
                         app.new_events,    app.scan_errors,   app.auto_query_clock, app.unsaved_acks};
}

}  // namespace

bool start_query_run(App& app, const GuiHandle& gui, bool force) {
    std::function<void()> repaint;
    if (gui) repaint = [gui] { gui->request_repaint(); };
    return start_query_run(app, default_query_run_env(std::move(repaint)), force);
}

bool start_query_run(App& app, const QueryRunEnv& env, bool force) {
    // The last run's records are still being written: a start now would read them half done.
    if (app.run_saves) return false;
    const bool started = start_query_run(query_run_state(app), env, force);
    // The run starts from the stored snapshot and events, which the lists then show.
    ++app.content_version;
    // The run starter reads the snapshot and the events back from their files, started or not.
    app.figures.changed(figure_inputs::SNAPSHOT | figure_inputs::EVENTS);
    return started;
}

}  // namespace app
