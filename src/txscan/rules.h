// Rules shared by every fetcher and by the views: address comparison, list order, explorer links.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chains/chain.h"
#include "txscan/records.h"

namespace txscan {

// Addresses beginning with "0x"/"0X" (tested on the first text only) compare without regard to
// ASCII letter case; all others must be identical byte for byte.
bool same_address(std::string_view a, std::string_view b);

// Newest first, stable: equal times keep the order of collection; time 0 goes after every dated record.
void sort_newest_first(std::vector<TxRecord>& txs);

// The block-explorer page of a transaction; the txid is inserted unchanged. Any value outside the
// eight chains gets the Bitcoin page.
std::string tx_explorer_url(chains::Chain chain, std::string_view txid);

}  // namespace txscan
