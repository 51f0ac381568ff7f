/*
 * Supplies the fixed text shown when no file dialog program can be found.
 */
#include "app/state/import_host.h"

namespace app {

std::string no_file_dialog_text() { return "沒有可用的檔案對話框（需要 xdg-desktop-portal、zenity 或 kdialog）"; }

}  // namespace app
