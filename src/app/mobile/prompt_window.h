// The phone layout's editor window: one text or number field over the page (a group's name or
// threshold, an address's label, a settings interval or threshold), with "確定" and "取消".
#pragma once

#include <string>

#include "app/state/app_state.h"
#include "app/state/phone_prompt_value.h"
#include "app/state/ui_action.h"

namespace mobile {

// ---- What the window shows (pure) ----

// What is edited: "群組名稱", "備註", "大額門檻（NT$）", ...
std::string prompt_title(app::PhonePrompt::Field field);

// Whose value it is, under the title: the group's name, or the address shortened; empty for
// settings, and for an address that is gone.
std::string prompt_subject(const app::App& app, const app::PhonePrompt& prompt);

// ---- Drawing ----

// Draws the window while `phone_prompt` is present. "確定" (or Enter in the field) commits through
// the same actions and saves as the desktop; a refused commit leaves it open with what was typed
// and the refusal under the field (until the next edit); "取消" closes it without a change.
void prompt_window(app::App& app, app::Actions& actions);

}  // namespace mobile
