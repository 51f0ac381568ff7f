// Recent transactions of TRON (TronGrid: TRC-20 transfers and native TRX transfers, merged) and
// of the XRP Ledger ("account_tx": successful payments in XRP or in issued currencies).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/int128.h"
#include "net/http.h"
#include "txscan/pacing.h"
#include "txscan/records.h"

namespace txscan {

// A decimal text in millionths: the sign is dropped, digits after the sixth decimal are cut off;
// 0 when the text is not such a number.
base::u128 parse_decimal_micros(std::string_view text);
// The same reading, but none when the text is not a number (an amount that cannot be read).
std::optional<base::u128> read_decimal_micros(std::string_view text);

std::vector<TxRecord> tron_native_records(const nlohmann::json& reply);
// Result: Ok or Err; a failure of either request fails the whole fetch.
TxFetchResult fetch_tron_txs(std::string_view address, const SleepFn& sleep);

// The records of an "account_tx" reply: Ok (also for an account that does not exist) or Err.
TxFetchResult xrp_records(const nlohmann::json& reply);
// post sends a body to the XRP Ledger servers (the second one when the first fails).
using XrplPost = std::function<net::JsonResult(const std::string& body)>;
TxFetchResult fetch_xrp_txs(std::string_view address, const XrplPost& post);

}  // namespace txscan
