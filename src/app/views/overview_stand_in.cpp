#include "app/views/overview_stand_in.h"

#include <imgui.h>

#include "app/state/valuation.h"
#include "app/widgets/widgets.h"
#include "chains/texts.h"
#include "engine/texts.h"
#include "zq_theme/palette.h"

namespace app {

// The address list as it stands: groups in order with their entries, and the total of the
// user's own addresses.
void overview_stand_in(App& app) {
    ui::wrapped("青嵐-數位資產地址巡檢器", ui::sized(ui::size::HEADING), zq_theme::ACCENT);
    ui::wrapped("總值 " + chains::format_twd(total_value_twd(app)));
    if (app.status) ui::wrapped(app.status->text, app.status->color);
    ImGui::Separator();
    if (app.addresses.empty() && app.groups.empty()) return;
    ImGui::BeginChild("##groups");
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    for (const store::Group& g : app.groups) {
        ui::wrapped((g.watch ? "👁 " : "") + g.name, ui::strong());
        ImGui::Indent();
        for (const store::AddressEntry& e : app.addresses) {
            if (e.group != g.name) continue;
            std::string line = (e.cold ? "🧊 " : "") + (e.label.empty() ? std::string() : e.label + "　") +
                               engine::short_addr(e.addr);
            std::string value = chains::format_twd(address_value_twd(app, e.addr));
            // The value follows the entry on its line when both fit, else on a line of its own.
            if (ui::text_size(line).x + gap + ui::text_size(value).x <= ImGui::GetContentRegionAvail().x) {
                ui::label(line);
                ImGui::SameLine();
                ui::label(value, zq_theme::WEAK_TEXT);
            } else {
                ui::wrapped(line);
                ui::wrapped(value, zq_theme::WEAK_TEXT);
            }
        }
        ImGui::Unindent();
    }
    ImGui::EndChild();
}

}  // namespace app
