#include "app/views/bottom_bar.h"

namespace app {

void bottom_bar(Actions& actions, WindowHandle window) {}

}  // namespace app
