/*
 * Chooses what the phone central panel shows. While import_open is set, the import screen fills a
 * child region and nothing else is drawn. Tabs 1 and 2 draw nothing here, and any other tab shows
 * overview_stand_in.
 */
#include "mobile/central_panel.h"

#include <imgui.h>

#include "app/views/overview_stand_in.h"
#include "mobile/import_screen.h"

namespace mobile {

void central_panel(app::App& app, app::Actions& actions) {
    if (app.import_open) {
        ImGui::BeginChild("##import_screen");
        import_screen(app);
        ImGui::EndChild();
        return;
    }
    if (app.phone_tab == 1 || app.phone_tab == 2) return;
    app::overview_stand_in(app);
}

}  // namespace mobile
