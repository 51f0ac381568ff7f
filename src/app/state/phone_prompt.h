// Opening and committing the phone layout's editor (see PhonePrompt). Display-free: the phone
// views draw the field and call these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "app/state/typed_number.h"
#include "app/state/ui_action.h"

namespace app {

// The whole numbers a number prompt takes.
using PromptRange = WholeRange;

bool is_number_prompt(PhonePrompt::Field field);
PromptRange prompt_range(PhonePrompt::Field field);

// The prompt's key, as the phone sheets name it ("grename:…", "label:3", "gbig:…",
// "minutes", "watch_minutes", "dust_twd").
std::string prompt_key(const PhonePrompt& prompt);

// Editors opened on the current value; a number as the whole number it shows as (halves away
// from zero).
PhonePrompt group_name_prompt(const std::string& name);
PhonePrompt label_prompt(const store::Records& records, std::size_t index);
PhonePrompt group_big_prompt(const store::Group& group);
PhonePrompt settings_prompt(const store::Settings& settings, PhonePrompt::Field field);

// The number fields' range, "可填 {min}～{max}" (whole numbers).
std::string prompt_range_text(PhonePrompt::Field field);

// Queues the action that stores and saves the edited value (RenameGroup or SetLabel), or puts a
// number where it belongs and queues SaveGroups or SaveSettings; the prompt closes. A refused
// commit keeps the prompt open with what was typed and its refusal, and queues nothing; a group
// or address that is gone by now changes nothing.
void commit_phone_prompt(App& app, Actions& actions);

}  // namespace app
