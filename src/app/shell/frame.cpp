#include "app/shell/frame.h"

#include <imgui.h>

#include "app/shell/fonts.h"
#include "app/shell/host.h"
#include "app/shell/ui_text.h"
#include "app/state/valuation.h"
#include "chains/texts.h"
#include "engine/texts.h"
#include "zq_theme/apply.h"
#include "zq_theme/palette.h"

namespace app {

namespace {

void text(const std::string& s) {
    need_glyphs(s);
    std::string t = ui_text(s);
    ImGui::TextUnformatted(t.c_str());
}

void text_colored(int slot, const std::string& s) {
    ImGui::PushStyleColor(ImGuiCol_Text, zq_theme::to_imvec4(zq_theme::slot_color(slot)));
    text(s);
    ImGui::PopStyleColor();
}

// The address list as it stands: groups in order with their entries, and the total of the
// user's own addresses.
void draw_overview(App& app, Gui& gui) {
    const FontSet& f = gui.fonts().set();
    ImGui::PushFont(f.heading);
    text_colored(zq_theme::ACCENT, "青嵐-數位資產地址巡檢器");
    ImGui::PopFont();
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
        ImGui::PushFont(f.bold);
        text((g.watch ? "👁 " : "") + g.name);
        ImGui::PopFont();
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

}  // namespace

void frame_logic(App& app, Gui& gui) {}

void frame_ui(App& app, Gui& gui) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->WorkPos);
    ImGui::SetNextWindowSize(vp->WorkSize);
    ImGui::Begin("##main", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    draw_overview(app, gui);
    ImGui::End();
    screenshot_step(app, gui);
}

void screenshot_step(App& app, Gui& gui) {
    if (!app.shot_path) return;
    if (app.shot_done->load()) {
        gui.close();
        return;
    }
    gui.request_repaint();
    if (run_in_flight(app) || app.shot_requested) return;
    if (++app.shot_frames < SHOT_FRAMES) return;
    app.shot_requested = true;
    ScreenshotJob job{*app.shot_path, app.shot_done, app.shot_failed};
    gui.request_screenshot([job](const RgbaImage& frame) { write_screenshot_png(job, frame); });
}

}  // namespace app
