/*
 * Draws the phone's one-field modal prompt for whichever app::PhonePrompt is open. The title and
 * subject line come from the prompt's field, and the field is either numeric or text. Enter or
 * "確定" sets commit, and "取消" sets cancel. Both are acted on only after the window has been drawn:
 * commit goes through commit_phone_prompt, and cancel resets phone_prompt.
 */
#include "mobile/prompt_window.h"

#include <imgui.h>

#include <limits>

#include "app/state/phone_prompt.h"
#include "app/widgets/widgets.h"
#include "engine/texts.h"

namespace mobile {

namespace ui = app::ui;
using Field = app::PhonePrompt::Field;

namespace {

constexpr float WINDOW_WIDTH = 320.0f;

}  // namespace

// Gives one title per Field enumerator. A value outside the enumerators gets an empty title.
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

// A group name for the two group fields, and the short address for Label when the index is in
// range. Otherwise it is empty, and the window then shows no subject line.
std::string prompt_subject(const app::App& app, const app::PhonePrompt& prompt) {
    switch (prompt.field) {
        case Field::GroupName:
        case Field::GroupBig: return prompt.group;
        case Field::Label:
            return prompt.index < app.addresses.size() ? engine::short_addr(app.addresses[prompt.index].addr)
                                                       : std::string();
        default: return {};
    }
}

void prompt_window(app::App& app, app::Actions& actions) {
    // With no open prompt, nothing is drawn.
    if (!app.phone_prompt) return;
    app::PhonePrompt& prompt = *app.phone_prompt;
    // The flags are acted on after modal_window returns. Resetting phone_prompt inside the
    // callback would leave `prompt` dangling for the rest of the drawing.
    bool commit = false, cancel = false;
    ui::modal_window(prompt_title(prompt.field), WINDOW_WIDTH, [&] {
        const std::string subject = prompt_subject(app, prompt);
        if (!subject.empty()) ui::wrapped(subject, ui::sized(ui::size::NOTE), zq_theme::WEAK_TEXT);
        ui::space(4);
        const float width = ImGui::GetContentRegionAvail().x;
        bool edited = false;
        if (app::is_number_prompt(prompt.field)) {
            // The field keeps what was typed, out of range too: the commit refuses it with the
            // range instead of saving a number the user did not type.
            const app::PromptRange range = app::prompt_range(prompt.field);
            const auto typed = ui::number_field("##prompt_number", prompt.number, std::numeric_limits<double>::lowest(),
                                                std::numeric_limits<double>::max(),
                                                {.decimals = range.decimals, .width = width, .focus_on_open = true});
            // Enter in the field commits, the same as "確定".
            commit = typed.entered;
            edited = typed.edited;
            // The range text is shown only while there is no refusal; a refusal takes its place.
            if (prompt.refusal.empty())
                ui::wrapped(app::prompt_range_text(prompt.field), ui::sized(ui::size::NOTE), zq_theme::WEAK_TEXT);
        } else {
            const char* hint = prompt.field == Field::Label ? "備註，例如：冷錢包 BTC" : "群組名稱";
            const auto typed =
                ui::text_field("##prompt_text", prompt.text, {.hint = hint, .width = width, .focus_on_open = true});
            commit = typed.entered;
            edited = typed.edited;
        }
        // Any edit clears the old refusal, so the range text comes back.
        if (edited) prompt.refusal.clear();
        if (!prompt.refusal.empty()) ui::wrapped(prompt.refusal, ui::sized(ui::size::NOTE), zq_theme::ERROR);
        ui::space(8);
        if (ui::accent_button("確定", ui::strong(ui::size::SECTION), ImVec2(96, 36))) commit = true;
        ImGui::SameLine();
        if (ui::button("取消", {.text = ui::sized(ui::size::SECTION), .min_size = ImVec2(96, 36)})) cancel = true;
    });
    // When both flags are set in the same frame, commit wins.
    if (commit) app::commit_phone_prompt(app, actions);
    else if (cancel) app.phone_prompt.reset();
}

}  // namespace mobile
