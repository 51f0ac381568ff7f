/*
 * Builds the phone editor's prompts from the records and settings, checks a commit, and turns it
 * into queued actions. Group names and labels become RenameGroup or SetLabel. Number fields are
 * parsed as whole numbers and written straight into the records before SaveGroups or SaveSettings
 * is queued. The refusal check runs before anything changes, so a refused commit leaves the
 * records and the queue as they were.
 */
#include "app/state/phone_prompt.h"

#include <algorithm>
#include <optional>

#include "app/state/user_actions.h"
#include "base/utf8.h"
#include "store/addresses.h"
#include "store/settings.h"

namespace app {

using Field = PhonePrompt::Field;

// Every field except the two text fields is a number field.
bool is_number_prompt(Field field) { return field != Field::GroupName && field != Field::Label; }

PromptRange prompt_range(Field field) {
    switch (field) {
        case Field::GroupBig: return {0, store::GROUP_BIG_MAX};
        case Field::QueryMinutes:
        case Field::WatchMinutes: return {double(store::MINUTES_MIN), double(store::MINUTES_MAX)};
        case Field::DustTwd: return {store::DUST_TWD_MIN, store::DUST_TWD_MAX};
        // Text fields get a default PromptRange, and is_number_prompt keeps them from being
        // checked against it.
        default: return {};
    }
}

std::string prompt_key(const PhonePrompt& p) {
    switch (p.field) {
        case Field::GroupName: return "grename:" + p.group;
        case Field::Label: return "label:" + std::to_string(p.index);
        case Field::GroupBig: return "gbig:" + p.group;
        case Field::QueryMinutes: return "minutes";
        case Field::WatchMinutes: return "watch_minutes";
        case Field::DustTwd: return "dust_twd";
    }
    return {};
}

PhonePrompt group_name_prompt(const std::string& name) { return PhonePrompt{Field::GroupName, name, 0, name, {}}; }

PhonePrompt label_prompt(const store::Records& records, std::size_t index) {
    PhonePrompt p{Field::Label, {}, index, {}, {}};
    // An index past the end of the list opens an empty label editor rather than reading out of
    // range.
    if (index < records.addresses.size()) p.text = records.addresses[index].label;
    return p;
}

PhonePrompt group_big_prompt(const store::Group& group) {
    // The stored amount is clamped to 0..GROUP_BIG_MAX before it is shown, so a value outside that
    // range opens at its nearest bound.
    return PhonePrompt{Field::GroupBig, group.name, 0, whole_number_text(std::clamp(group.big, 0.0, store::GROUP_BIG_MAX)),
                       {}};
}

PhonePrompt settings_prompt(const store::Settings& s, Field field) {
    PhonePrompt p{field, {}, 0, {}, {}};
    if (field == Field::QueryMinutes) p.text = whole_number_text(s.minutes);
    if (field == Field::WatchMinutes) p.text = whole_number_text(s.watch_minutes);
    if (field == Field::DustTwd) p.text = whole_number_text(s.dust_twd);
    return p;
}

std::string prompt_range_text(Field field) { return whole_range_text(prompt_range(field)); }

namespace {

// Why committing the editor as it stands is refused: a group name that is too long or taken, a
// note that is too long, a number that is no whole number ("只能填整數，可填 5～1440") or outside its field's range
// ("超出範圍，可填 5～1440"); none when it may commit. A value rounded or moved into range
// without a word would save what the user did not type.
std::optional<std::string> prompt_refusal(const store::Records& records, const PhonePrompt& p) {
    if (p.field == Field::GroupName) return group_rename_refusal(records, p.group, p.text);
    if (p.field == Field::Label) return store::label_refusal(base::trim_unicode(p.text));
    if (!is_number_prompt(p.field)) return std::nullopt;
    return whole_number_refusal(p.text, prompt_range(p.field));
}

}  // namespace

void commit_phone_prompt(App& app, Actions& actions) {
    if (!app.view.phone_prompt) return;
    if (auto refusal = prompt_refusal(app.records, *app.view.phone_prompt)) {
        app.view.phone_prompt->refusal = std::move(*refusal);
        return;
    }
    // The prompt is moved out before the reset so that its strings can be moved into the actions.
    PhonePrompt p = std::move(*app.view.phone_prompt);
    app.view.phone_prompt.reset();
    // Text fields never use this value; 0 is only the fallback when the text does not parse.
    const double number = is_number_prompt(p.field) ? whole_number(p.text).value_or(0) : 0;
    switch (p.field) {
        case Field::GroupName:
            actions.push_back(act::RenameGroup{std::move(p.group), std::move(p.text)});
            return;
        case Field::Label:
            actions.push_back(act::SetLabel{p.index, std::move(p.text)});
            return;
        case Field::GroupBig:
            for (store::Group& g : app.records.groups) {
                // Groups are matched by name. If no group matches, the prompt still closes and
                // nothing is saved.
                if (g.name != p.group) continue;
                g.big = number;
                actions.push_back(act::SaveGroups{});
                return;
            }
            return;
        // Example: a typed "30" parses to 30.0 and is stored as 30.
        case Field::QueryMinutes: app.records.settings.minutes = static_cast<std::uint32_t>(number); break;
        case Field::WatchMinutes: app.records.settings.watch_minutes = static_cast<std::uint32_t>(number); break;
        case Field::DustTwd: app.records.settings.dust_twd = number; break;
    }
    // Only the three settings fields reach this line; every other case returns above.
    actions.push_back(act::SaveSettings{});
}

}  // namespace app
