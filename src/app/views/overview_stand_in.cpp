#include "app/views/overview_stand_in.h"

#include <imgui.h>

#include "app/shell/fonts.h"
#include "app/shell/ui_text.h"
#include "app/state/valuation.h"
#include "chains/texts.h"
#include "engine/texts.h"
#include "zq_theme/apply.h"
#include "zq_theme/palette.h"

namespace app {

namespace {

void text(const std::string& s) {
    std::string t = ui_text(s);
    ImGui::TextUnformatted(t.c_str());
}

void text_colored(int slot, const std::string& s) {
    ImGui::PushStyleColor(ImGuiCol_Text, zq_theme::to_imvec4(zq_theme::slot_color(slot)));
    text(s);
    ImGui::PopStyleColor();
}

}  // namespace

void overview_stand_in(App& app) {
    const Fonts* f = fonts();
    if (f) ImGui::PushFont(f->set().heading);
    text_colored(zq_theme::ACCENT, "青嵐-數位資產地址巡檢器");
    if (f) ImGui::PopFont();
    text("總值 " + chains::format_twd(total_value_twd(app)));
    if (app.status) {
        ImGui::PushStyleColor(ImGuiCol_Text, zq_theme::to_imvec4(app.status->color));
        text(app.status->text);
        ImGui::PopStyleColor();
    }
    ImGui::Separator();
    if (app.addresses.empty() && app.groups.empty()) return;
    ImGui::BeginChild("##groups");
    for (const store::Group& g : app.groups) {
        if (f) ImGui::PushFont(f->set().bold);
        text((g.watch ? "👁 " : "") + g.name);
        if (f) ImGui::PopFont();
        ImGui::Indent();
        for (const store::AddressEntry& e : app.addresses) {
            if (e.group != g.name) continue;
            std::string line = (e.cold ? "🧊 " : "") + (e.label.empty() ? std::string() : e.label + "　") +
                               engine::short_addr(e.addr);
            text(line);
            ImGui::SameLine();
            text_colored(zq_theme::WEAK_TEXT, chains::format_twd(address_value_twd(app, e.addr)));
        }
        ImGui::Unindent();
    }
    ImGui::EndChild();
}

}  // namespace app
