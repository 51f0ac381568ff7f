#include "app/views/right_panel.h"

namespace app {

void right_panel(App& app, Actions& actions) {}

}  // namespace app
