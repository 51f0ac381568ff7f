#include "app/mobile/prompt_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/state/phone_prompt.h"
#include "app/widgets/widgets.h"
#include "engine/texts.h"

namespace mobile {

namespace ui = app::ui;
using Field = app::PhonePrompt::Field;

namespace {

constexpr float WINDOW_WIDTH = 320.0f;

}  // namespace

std::string prompt_title(Field field) {
    switch (field) {
        case Field::GroupName: return "群組名稱";
        case Field::Label: return "備註";
        case Field::GroupBig: return "大額門檻（NT$）";
        case Field::QueryMinutes: return "自動查詢間隔（分鐘）";
        case Field::WatchMinutes: return "觀察組查詢間隔（分鐘）";
        case Field::DustTwd: return "粉塵門檻（NT$）";
    }
    return {};
}

std::string prompt_subject(const app::App& app, const app::PhonePrompt& prompt) {
    switch (prompt.field) {
        case Field::GroupName:
        case Field::GroupBig: return prompt.group;
        case Field::Label:
            return prompt.index < app.records.addresses.size() ? engine::short_addr(app.records.addresses[prompt.index].addr)
                                                       : std::string();
        default: return {};
    }
}

void prompt_window(app::App& app, app::Actions& actions) {
    if (!app.view.phone_prompt) return;
    bool cancel = false;
    ui::modal_window(prompt_title(app.view.phone_prompt->field), WINDOW_WIDTH, [&] {
        app::PhonePrompt& prompt = *app.view.phone_prompt;
        const std::string subject = prompt_subject(app, prompt);
        if (!subject.empty()) ui::wrapped(subject, ui::sized(ui::size::NOTE), zq_theme::WEAK_TEXT);
        ui::space(4);
        // A number is typed as text too: the commit refuses what is no whole number, or is out
        // of range, instead of saving a number the user did not type.
        const bool number = app::is_number_prompt(prompt.field);
        const char* field = number ? "##prompt_number" : "##prompt_text";
        const char* hint = number ? "" : prompt.field == Field::Label ? "備註，例如：冷錢包 BTC" : "群組名稱";
        const auto typed = ui::text_field(
            field, prompt.text, {.hint = hint, .width = ImGui::GetContentRegionAvail().x, .focus_on_open = true});
        bool commit = typed.entered;
        if (typed.edited) prompt.refusal.clear();
        if (number && prompt.refusal.empty())
            ui::wrapped(app::prompt_range_text(prompt.field), ui::sized(ui::size::NOTE), zq_theme::WEAK_TEXT);
        if (!prompt.refusal.empty()) ui::wrapped(prompt.refusal, ui::sized(ui::size::NOTE), zq_theme::ERROR);
        ui::space(8);
        if (ui::accent_button("確定", ui::strong(ui::size::SECTION), ImVec2(96, 36))) commit = true;
        ImGui::SameLine();
        if (ui::button("取消", {.text = ui::sized(ui::size::SECTION), .min_size = ImVec2(96, 36)})) cancel = true;
        if (!commit) {
            // The field keeps the keyboard while the editor is open: a click beside the window
            // (the second click of the double-click that opened it lands on the dimmed page), or
            // a press that left a button without clicking it, gives it back.
            if (ImGui::GetActiveID() == 0) ui::focus_again(field);
            return;
        }
        app::commit_phone_prompt(app, actions);
        // Refused: the keyboard stays in the field, so what is typed next corrects the value.
        if (app.view.phone_prompt) ui::focus_again(field);
    });
    if (cancel) app.view.phone_prompt.reset();
}

}  // namespace mobile
