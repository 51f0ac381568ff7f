// Files brought to the import: dropped on the window or chosen with the text-file button.
// A text file is checked against the size limit before it is read, so a dropped video cannot
// freeze the window or exhaust its memory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/import/import_host.h"

namespace app {

// Files dropped on the window this frame, in order: pictures go to the QR import, anything
// else is read into the import box, which opens.
void import_dropped_files(App& app, const std::vector<std::string>& paths, const ImportHost& host);

// A text file chosen for the import box: appended, or the reason as the only notice.
void import_chosen_text_file(App& app, const std::filesystem::path& path);

}  // namespace app
