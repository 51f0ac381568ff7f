/*
 * Checks the details window's reply channel once per pass without blocking, and turns whatever
 * arrived into the fetch state.
 */
#include "app/state/change_details_poll.h"

#include "app/state/user_actions.h"

namespace app {

bool poll_change_details(ViewState& view) {
    if (!view.change_details || !view.change_details->receiver) return false;
    ChangeDetails& details = *view.change_details;
    auto r = details.receiver->try_recv();
    // Nothing has arrived yet: the fetch still runs, so the caller keeps polling.
    if (r.empty()) return true;
    if (r.has_value()) {
        RecentTxReply& reply = *r.value;
        if (reply.error) details.fetch = TxFailed{std::move(*reply.error)};
        else details.fetch = TxLoaded{std::move(reply.txs)};
    } else {
        details.fetch = TxFailed{DETAILS_NO_REPLY};
    }
    // Dropping the receiver makes later calls return false at once, so polling stops.
    details.receiver.reset();
    return false;
}

const std::vector<std::string>& own_address_texts(const App& app) { return app.figures.own_addresses(app); }

}  // namespace app
