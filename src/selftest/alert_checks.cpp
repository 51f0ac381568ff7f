// Balance alerts and address poisoning.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "chains/balances.h"
#include "chains/chain.h"
#include "engine/change_detect.h"
#include "engine/suspicious.h"
#include "engine/tx_seen.h"
#include "selftest/blocks.h"
#include "selftest/samples.h"
#include "selftest/tx_fixture.h"

namespace selftest {

void check_balance_alerts(CheckList& out) {
    store::Snapshot snap;
    // Every call shares snap, the key "A" and BTC, so each call sees the balance of the one
    // before: 1000, then 400, then 100.
    auto call = [&](bool cold, base::i128 amount) {
        chains::Holding h{"BTC", amount, 0, 8};
        return engine::detect_balance_change(snap, "A", "", cold, chains::Chain::Btc, h, std::nullopt, 30.0,
                                             false, 0.0);
    };
    call(true, 1000);  // the first value of a key makes no event
    std::optional<store::ChangeEvent> fall_cold = call(true, 400);
    add_check(out, fall_cold && fall_cold->kind == "out", "冷錢包餘額變少＝轉出警報");
    // The fall from 400 to 100 on a non-cold address must give an event with an empty kind rather
    // than no event.
    std::optional<store::ChangeEvent> fall_plain = call(false, 100);
    add_check(out, fall_plain && fall_plain->kind.empty(), "一般地址餘額變少＝一般變動");
}

void check_poisoning(CheckList& out) {
    const std::string eth = kEthSample;
    std::string eth_lower = eth;
    // Only A to F are lowered, which covers every hex digit.
    for (char& c : eth_lower) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    // The lookalike keeps the sample's first four and last four hex digits after 0x, lowercased,
    // around a different middle.
    const std::string lookalike =
        "0x" + eth_lower.substr(2, 4) + "1111111111111111111111111111111a" + eth_lower.substr(38, 4);

    add_check(out, engine::looks_alike(lookalike, eth), "仿冒地址：0x 頭尾各 4 碼一樣");
    add_check(out, !engine::looks_alike(eth, eth_lower), "同一個地址（大小寫不同）不算仿冒");
    add_check(out, engine::looks_alike("TWd4WXXXXXXXXXXXXXXXXXXXXXXXX5jwb", kTronSample),
              "仿冒地址：TRON 跳過開頭 T 再比");
    add_check(out, !engine::looks_alike("TAAAA1111111111111111111111111aaaa", kTronSample),
              "頭尾不一樣不算仿冒");

    const store::AddressEntry own{"我的ETH", eth, "", false};
    // t2's sender shares the first and last four hex digits with t1's recipient, and t3 moves
    // zero. t1 and t5 are expected to pass unflagged.
    const std::vector<txscan::TxRecord> txs = {
        tx_fixture("t1", "USDT", eth, "0x1234567890abcdef1234567890abcdef12345678", true, 5000000),
        tx_fixture("t2", "USDT", "0x1234ffffffffffffffffffffffffffffffff5678", eth, true, 1),
        tx_fixture("t3", "USDT", eth, "0x1234ffffffffffffffffffffffffffffffff5678", true, 0),
        tx_fixture("t4", "USD\xD0\xA2", "0xbad0000000000000000000000000000000000bad", eth, false, 9000000),
        tx_fixture("t5", "USDT", "0xabc0000000000000000000000000000000000abc", eth, true, 3000000),
    };
    // seen is kept between the two calls, which is what makes the second call on the same
    // transactions return nothing.
    engine::TxSeenState seen = engine::new_tx_seen_state();
    const std::int64_t now = std::time(nullptr);
    std::vector<store::ChangeEvent> first =
        engine::detect_suspicious_txs(own, chains::Chain::Eth, txs, seen, false, {own}, now);
    std::vector<std::string> ids;
    // The returned ids go into the check's name, so a failing report shows what was flagged.
    std::string shown = "[";
    for (const store::ChangeEvent& ev : first) {
        if (!ids.empty()) shown += ", ";
        shown += "\"" + ev.txid + "\"";
        ids.push_back(ev.txid);
    }
    shown += "]";
    // The comparison is ordered: the same three ids in another order fail.
    add_check(out, ids == std::vector<std::string>{"t2", "t3", "t4"},
              "可疑交易：仿冒轉入、零元轉帳、假代幣都抓到，正常的不抓（" + shown + "）");
    bool all_poison = true;
    // An empty result also leaves all_poison true; the check before covers that case.
    for (const store::ChangeEvent& ev : first) all_poison = all_poison && ev.kind == "poison";
    add_check(out, all_poison, "可疑交易標成 poison、算紅色警示");
    std::vector<store::ChangeEvent> second =
        engine::detect_suspicious_txs(own, chains::Chain::Eth, txs, seen, false, {own}, now);
    add_check(out, second.empty(), "同一筆交易只通知一次");
}

}  // namespace selftest
