/*
 * Builds one sample token transfer from the given txid, symbol, sender, receiver, listed flag and
 * amount, fixing every other field so the poisoning checks differ only in what they pass.
 */
#include "selftest/tx_fixture.h"

namespace selftest {

txscan::TxRecord tx_fixture(const std::string& txid, const std::string& symbol, const std::string& from,
                            const std::string& to, bool listed, base::u128 amount) {
    txscan::TxRecord t;
    t.amount = amount;
    t.txid = txid;
    t.symbol = symbol;
    t.from = from;
    t.to = to;
    t.contract = "0xtoken";
    t.time = 1765000000;
    t.decimals = 6;
    t.listed = listed;
    t.pending = false;
    return t;
}

}  // namespace selftest
