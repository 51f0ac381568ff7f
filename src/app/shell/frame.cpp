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

void note(Fonts& fonts, const std::string& s) { fonts.note_text(s); }

}  // namespace

void note_app_texts(const App& app, Fonts& fonts) {
    for (const auto& e : app.addresses) {
        note(fonts, e.label);
        note(fonts, e.addr);
        note(fonts, e.group);
    }
    for (const auto& g : app.groups) note(fonts, g.name);
    for (const auto& e : app.events) {
        note(fonts, e.label);
        note(fonts, e.note);
        note(fonts, e.sym);
        note(fonts, e.addr);
    }
    for (const auto& e : app.new_events) {
        note(fonts, e.label);
        note(fonts, e.note);
    }
    for (const auto& s : app.scan_errors) note(fonts, s);
    for (const auto& [k, s] : app.task_errors) note(fonts, s);
    if (app.bitopro_error) note(fonts, *app.bitopro_error);
    if (app.binance_error) note(fonts, *app.binance_error);
    if (app.status) note(fonts, app.status->text);
    for (const auto& n : app.import_notices) note(fonts, n.text);
    note(fonts, app.import_text);
    note(fonts, app.import_group);
    if (app.label_edit) note(fonts, app.label_edit->second);
    if (app.group_rename) note(fonts, app.group_rename->second);
    if (app.share_pages)
        for (const auto& p : app.share_pages->pages) note(fonts, p);
}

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
