// Helpers shared by the fetcher tests: reading a TxFetchResult and recording the pauses.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/int128.h"
#include "txscan/pacing.h"
#include "txscan/records.h"

namespace txtest {

// Records every pause instead of waiting.
struct Pauses {
    std::vector<long> ms;
    // The callback captures this, so the Pauses must outlive every fetch given it; each pause is
    // appended in milliseconds, and nothing waits.
    txscan::SleepFn fn() {
        return [this](std::chrono::milliseconds d) { ms.push_back(static_cast<long>(d.count())); };
    }
};

// Names the alternative held, for the failure messages of the helpers below.
inline std::string describe(const txscan::TxFetchResult& r) {
    if (auto* e = std::get_if<txscan::Err>(&r)) return "Err: " + e->text;
    return std::get_if<txscan::Ok>(&r) ? "Ok" : "OkWithCursor";
}

// On any other alternative the expectation fails and an empty list comes back, so the test
// continues without a crash.
inline std::vector<txscan::TxRecord> ok_list(const txscan::TxFetchResult& r) {
    auto* ok = std::get_if<txscan::Ok>(&r);
    EXPECT_NE(ok, nullptr) << describe(r);
    return ok ? ok->txs : std::vector<txscan::TxRecord>{};
}

inline std::string err_text(const txscan::TxFetchResult& r) {
    auto* e = std::get_if<txscan::Err>(&r);
    EXPECT_NE(e, nullptr) << describe(r);
    return e ? e->text : std::string{};
}

inline std::string amount(const txscan::TxRecord& r) { return base::u128_to_string(r.amount); }

// Joins txids with commas; an empty txid after the first still adds a separator, giving ",," in
// the middle or a trailing comma.
inline std::string txids(const std::vector<txscan::TxRecord>& txs) {
    std::string out;
    for (const auto& r : txs) out += (out.empty() ? "" : ",") + r.txid;
    return out;
}

}  // namespace txtest
