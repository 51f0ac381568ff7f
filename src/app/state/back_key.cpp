#include "app/state/back_key.h"

namespace app {

void close_one_for_back_key(App& app) {
    if (app.phone_prompt) {
        app.phone_prompt.reset();
    } else if (app.share_pages) {
        app.share_pages.reset();
    } else if (app.change_details) {
        app.change_details.reset();
    } else if (app.pending_address_delete) {
        app.pending_address_delete.reset();
    } else if (app.import_open) {
        app.import_open = false;
        app.import_notices.clear();
    } else {
        app.phone_tab = 0;
    }
}

}  // namespace app
