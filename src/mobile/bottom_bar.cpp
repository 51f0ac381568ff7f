#include "mobile/bottom_bar.h"

namespace mobile {

void bottom_bar(app::App& app) {}

}  // namespace mobile
