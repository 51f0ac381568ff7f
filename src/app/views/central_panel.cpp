#include "app/views/central_panel.h"

#include "app/views/overview_stand_in.h"

namespace app {

void central_panel(App& app, Actions& actions) { overview_stand_in(app); }

}  // namespace app
