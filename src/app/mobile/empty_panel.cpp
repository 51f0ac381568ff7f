#include "app/mobile/empty_panel.h"

namespace app {

void empty_panel() {}

}  // namespace app
