#include "app/state/app_query.h"

namespace app {

QueryRunEnv query_run_env(const GuiHandle& gui) {
    std::function<void()> repaint;
    if (gui) repaint = [gui] { gui->request_repaint(); };
    return default_query_run_env(std::move(repaint));
}

bool start_query_run(App& app, const QueryRunEnv& env, bool force) {
    // The last run's records are still being written: a start now would read them half done.
    if (app.query.run_saves) return false;
    // So would a start before the saves made since: it waits for them.
    if (!app.query.queued_saves.empty()) {
        if (app.records.addresses.empty() || app.query.query_receiver) return false;
        app.query.start_when_saved = force || app.query.start_when_saved.value_or(false);
        return true;
    }
    // The snapshot and the events the worker reads back reach the lists with its first message.
    return start_query_worker(app.records, app.query, env, force);
}

}  // namespace app
