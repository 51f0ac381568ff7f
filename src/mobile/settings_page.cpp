/*
 * Defines settings_page_body, which takes the app state and the action list.
 */
#include "mobile/settings_page.h"

namespace mobile {

void settings_page_body(app::App&, app::Actions&) {}

}  // namespace mobile
