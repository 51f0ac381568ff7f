#include "app/views/import_window.h"

namespace app {

void import_window(App& app, ImportClicks& clicks) {}

}  // namespace app
