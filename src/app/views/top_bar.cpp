#include "app/views/top_bar.h"

namespace app {

void top_bar(App& app, Actions& actions) {}

}  // namespace app
