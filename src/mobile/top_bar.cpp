#include "mobile/top_bar.h"

namespace mobile {

void top_bar(app::App& app, app::Actions& actions) {}

}  // namespace mobile
