#include "mobile/import_screen.h"

namespace mobile {

void import_screen(app::App&, app::Actions&) {}

}  // namespace mobile
