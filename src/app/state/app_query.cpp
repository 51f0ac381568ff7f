#include "app/state/app_query.h"

namespace app {

QueryRunEnv query_run_env(const GuiHandle& gui) {
    std::function<void()> repaint;
    if (gui) repaint = [gui] { gui->request_repaint(); };
    return default_query_run_env(std::move(repaint));
}

bool start_query_run(App& app, const QueryRunEnv& env, bool force) {
    // The last run's records are still being written: a start now would read them half done.
    if (records_being_written(app.query)) return false;
    const bool started = start_query_worker(app.records, app.query, env, force);
    // The run starts from the stored snapshot and events, which the lists then show.
    ++app.content_version;
    // The run starter reads the snapshot and the events back from their files, started or not.
    app.figures.changed(figure_inputs::SNAPSHOT | figure_inputs::EVENTS);
    return started;
}

}  // namespace app
