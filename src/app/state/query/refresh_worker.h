// The bodies of the two kinds of worker thread: the refresh worker of a query run and the
// recent-transactions fetch of the change-details window. Both catch every exception and always
// send their last message, so the UI never waits for ever.
#pragma once

#include "app/state/query/worker_msg.h"

namespace app {

// For a job with RunStartInputs, first the run worked out from them (RunPrepared; nothing more
// when it has no task). Then prices, then every task's balances, then (when the job says so) the
// transaction scan with the scan memory, then CycleFinished. Stops at once, sending nothing more, when a balance reply
// cannot be delivered because the receiving end is gone.
void refresh_worker(RefreshJob job);

// Fetches one address's recent transactions and sends exactly one reply.
void recent_tx_worker(RecentTxJob job);

}  // namespace app
