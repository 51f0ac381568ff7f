#include "app/mobile/central_panel.h"

#include <imgui.h>

#include "app/mobile/address_list.h"
#include "app/mobile/history_page.h"
#include "app/mobile/import_screen.h"
#include "app/mobile/settings_page.h"

namespace mobile {

void central_panel(app::App& app, app::Actions& actions, app::ImportClicks& import_clicks) {
    if (app.import_box.import_open) {
        ImGui::BeginChild("##import_screen");
        import_screen(app, import_clicks);
        ImGui::EndChild();
        return;
    }
    if (app.view.phone_tab == 1) {
        // The change log scrolls by itself; the page too when the log would have too little room.
        ImGui::BeginChild("##history_page");
        history_page(app, actions);
        ImGui::EndChild();
    } else if (app.view.phone_tab == 2) {
        ImGui::BeginChild("##settings_page");
        settings_page(app, actions);
        ImGui::EndChild();
    } else {
        ImGui::BeginChild("##address_list");
        address_list(app, actions);
        ImGui::EndChild();
    }
}

}  // namespace mobile
