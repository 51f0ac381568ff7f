// The window a benchmark opens on the import box: a data folder of its own in the temporary
// folder, no start-up query, the desktop's import window (or the phone's import screen).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/shell/shell.h"
#include "app/state/launch_options.h"
#include "store/data_dir.h"

namespace bench {

struct ImportWindow {
    std::filesystem::path dir;
    app::LaunchOptions options;
    app::WindowSettings settings;
};

// `name` names the data folder; the window is a phone's (360 wide) or the desktop's default.
inline ImportWindow import_window(const std::string& name, bool mobile, int phone_height = 740) {
    ImportWindow w;
    w.dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(w.dir);
    store::set_data_dir(w.dir);
    w.options.data_dir = w.dir;
    w.options.no_query = true;
    w.options.dialog = "import";
    w.settings.title = "bench";
    w.settings.width = mobile ? 360 : 1240;
    w.settings.height = mobile ? phone_height : 860;
    return w;
}

}  // namespace bench
