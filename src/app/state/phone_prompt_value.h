// The editor that the phone layout opens over its page: one field, typed or dragged, that
// commits through the same actions and saves as the desktop's inline editors and drag fields.
#pragma once

#include <cstddef>
#include <string>

namespace app {

struct PhonePrompt {
    enum class Field {
        GroupName,     // "grename:{old name}": text
        Label,         // "label:{address index}": text
        GroupBig,      // "gbig:{group name}": number, NT$ 0..10^13
        QueryMinutes,  // settings "minutes": number, 5..1440
        WatchMinutes,  // settings "watch_minutes": number, 5..1440
        DustTwd,       // settings "dust_twd": number, NT$ 0..100000
    };
    Field field = Field::GroupName;
    std::string group;      // GroupName: the old name; GroupBig: the group
    std::size_t index = 0;  // Label: the address index
    std::string text;       // what is typed: a text, or a whole number checked on commit
    std::string refusal;    // why the last commit was refused; the editor stays open with what was typed
};

}  // namespace app
