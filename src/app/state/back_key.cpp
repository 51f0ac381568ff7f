/*
 * Closes one thing per Back press, checking the view's open parts from the topmost down, so a
 * single press never closes two.
 */
#include "app/state/back_key.h"

namespace app {

void close_one_for_back_key(App& app) {
    if (app.view.phone_prompt) {
        app.view.phone_prompt.reset();
    } else if (app.view.share_pages) {
        app.view.share_pages.reset();
    } else if (app.view.change_details) {
        app.view.change_details.reset();
    } else if (app.view.pending_address_delete) {
        app.view.pending_address_delete.reset();
    } else if (app.import_box.import_open) {
        app.import_box.import_open = false;
        app.import_box.import_notices.clear();
    } else {
        // With nothing open, the press only returns to the addresses tab.
        app.view.phone_tab = 0;
    }
}

}  // namespace app
