// Builder of the sample token transfers of the address-poisoning checks.
#pragma once

#include <string>

#include "base/int128.h"
#include "txscan/records.h"

namespace selftest {

// A transfer with contract "0xtoken", time 1765000000, 6 decimals, not pending.
txscan::TxRecord tx_fixture(const std::string& txid, const std::string& symbol, const std::string& from,
                            const std::string& to, bool listed, base::u128 amount);

}  // namespace selftest
