// The screen snip: the snip button starts the snipping tool and waits for its picture on the
// clipboard; every UI pass polls the clipboard until the picture arrives, the user cancels or
// two minutes pass.
#pragma once

#include <chrono>

#include "app/state/app_state.h"
#include "app/import/import_host.h"

namespace app {

// While a snip is awaited the window looks at the clipboard this often.
inline constexpr std::chrono::milliseconds SNIP_POLL_INTERVAL{300};

// The snip button: cancels a wait, else starts the tool and the wait. A tool that cannot start
// (or a clipboard that cannot be watched) is reported at once instead of waiting in vain.
void toggle_screen_snip(App& app, const ImportHost& host);

// What the window should do after a poll.
struct SnipPoll {
    bool bring_to_front = false;  // the picture arrived: the window returns from behind the tool
    bool poll_again = false;      // still waiting: a new frame after SNIP_POLL_INTERVAL
};
SnipPoll poll_screen_snip(App& app, const ImportHost& host);

}  // namespace app
