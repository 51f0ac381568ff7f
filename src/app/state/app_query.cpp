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
    // The snapshot and the events the worker reads back reach the lists with its first message.
    return start_query_worker(app.records, app.query, env, force);
}

}  // namespace app
