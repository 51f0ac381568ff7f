// A section whose title opens and closes it (the toolkit's collapsing header), with the title in
// a text style and colour of its own, on the sunken fill. The toolkit remembers the choice under
// the title.
#pragma once

#include <string_view>

#include "app/widgets/text.h"

namespace app::ui {

// True while the section is open; `open_at_first` is its state the first time it is shown.
bool collapsing_header(std::string_view title, TextStyle style = {}, Paint ink = {}, bool open_at_first = true);

}  // namespace app::ui
