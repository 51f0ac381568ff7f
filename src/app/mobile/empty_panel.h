// The body of the phone layout's safe-area inset panels: they only keep the area free.
#pragma once

namespace app {

void empty_panel();

}  // namespace app
