/*
 * Tests the UTXO helpers without a network: building one record from a transaction's input and
 * output legs, reading legs from Esplora and BlockCypher JSON, and reading block times in the
 * Esplora, TRON and XRP parsers. Legs go in, and whether the address spends or receives decides
 * from, to and amount. The time test feeds the same seconds value to all three parsers, each
 * converted to that service's own unit, so one expected value covers them all.
 */
#include "txscan/utxo.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/int128.h"
#include "txscan/tron_xrp.h"

using chains::Chain;
using nlohmann::json;
using txscan::UtxoLeg;

namespace {

// Lower-case, so the upper-case cases below test that "BC1QME" still matches these legs.
const std::string ME = "bc1qme";

}  // namespace

TEST(UtxoTxRecord, Classification) {
    // Outgoing traced: inputs 60000000 + 40000000 spent, 30000000 back as change, so 70000000
    // leaves, the 1000000 fee included. Received more than spent: outputs pay 4000 against 100
    // spent, so a gain of 3900 from bc1qpayer.
    struct Case {
        const char* name;
        std::string address;
        std::vector<UtxoLeg> in, out;
        std::string from, to;
        base::u128 amount;
    } cases[] = {
        {"incoming: amount is what the outputs pay the address", ME,
         {{"bc1qother", 1000}}, {{"bc1qx", 350}, {ME, 600}}, "bc1qother", ME, 600},
        {"coinbase: no input leg", ME, {}, {{ME, 625000000}, {ME, 5}}, "（挖礦）", ME, 625000005},
        {"outgoing: spent minus change, fee included", ME,
         {{ME, 60000000}, {ME, 40000000}}, {{"bc1qdest", 69000000}, {ME, 30000000}}, ME, "bc1qdest", 70000000},
        {"self-transfer: to is the address, amount the fee", ME,
         {{ME, 1000}}, {{ME, 900}}, ME, ME, 100},
        {"outgoing without outputs", ME, {{ME, 1000}}, {}, ME, ME, 1000},
        {"neither spends nor pays the address", ME, {{"bc1qa", 10}}, {{"bc1qb", 9}}, "bc1qa", ME, 0},
        {"first input leg names the sender, even an empty text", ME, {{"", 10}, {"bc1qa", 5}}, {{ME, 9}}, "", ME, 9},
        // Other parties pay the address more than it spends: a net gain, never a wrapped difference.
        {"received more than spent", ME,
         {{ME, 100}, {"bc1qpayer", 5000}}, {{ME, 4000}, {"bc1qx", 1050}}, "bc1qpayer", ME, 3900},
        {"received equals spent", ME, {{ME, 100}}, {{ME, 100}}, ME, ME, 0},
        // The services write bech32 legs in lower case; an upper-case address is the same address.
        {"upper-case bech32 address, outgoing", "BC1QME",
         {{ME, 1000}}, {{"bc1qdest", 750}, {ME, 200}}, "BC1QME", "bc1qdest", 800},
        {"upper-case bech32 address, incoming", "BC1QME", {{"bc1qother", 50}}, {{ME, 40}}, "bc1qother", "BC1QME", 40},
        {"upper-case litecoin bech32 address", "LTC1QME", {{"ltc1qme", 10}}, {{"ltc1qdest", 7}}, "LTC1QME", "ltc1qdest", 10},
        // Base58 addresses are case-sensitive: a differently cased text is another address.
        {"base58 legs match exactly", "1MeAddr", {{"1meaddr", 1000}}, {{"1MeAddr", 5}}, "1meaddr", "1MeAddr", 5},
    };
    for (const auto& c : cases) {
        // Every case passes the same txid, time and pending flag, so the checks below only confirm
        // they pass through unchanged.
        auto r = txscan::utxo_tx_record(c.address, Chain::Btc, "tx", 1700000000, true, c.in, c.out);
        EXPECT_EQ(r.from, c.from) << c.name;
        EXPECT_EQ(r.to, c.to) << c.name;
        // The 128-bit amount is shown as decimal text when the check fails.
        EXPECT_TRUE(r.amount == c.amount) << c.name << ": " << base::u128_to_string(r.amount);
        EXPECT_EQ(r.symbol, "BTC");
        EXPECT_EQ(r.decimals, 8u);
        EXPECT_FALSE(r.contract.has_value());
        EXPECT_TRUE(r.listed);
        EXPECT_TRUE(r.pending);
        EXPECT_EQ(r.txid, "tx");
        EXPECT_EQ(r.time, 1700000000);
    }
    // The symbol follows the chain argument even with no legs at all.
    EXPECT_EQ(txscan::utxo_tx_record("D1", Chain::Doge, "", 0, false, {}, {}).symbol, "DOGE");
    EXPECT_EQ(txscan::utxo_tx_record("L1", Chain::Ltc, "", 0, false, {}, {}).symbol, "LTC");
}

TEST(UtxoLegs, OnlyLegsWithAnAddressAndAnIntegerValue) {
    using txscan::read_blockcypher_input;
    using txscan::read_blockcypher_output;
    using txscan::read_esplora_input;
    using txscan::read_esplora_output;
    // Legs need a string address and an integer value that fits in a signed 64-bit number:
    // 9223372036854775807 is read, one more is rejected, and so is 5.0.
    EXPECT_EQ(read_esplora_input(json::parse(R"({"prevout":{"scriptpubkey_address":"bc1qa","value":5}})")),
              (UtxoLeg{"bc1qa", 5}));
    EXPECT_FALSE(read_esplora_input(json::parse(R"({"prevout":null,"is_coinbase":true})")));
    EXPECT_FALSE(read_esplora_input(json::parse(R"({"prevout":{"scriptpubkey_address":"bc1qa","value":5.0}})")));
    EXPECT_FALSE(read_esplora_input(json::parse(R"({"prevout":{"scriptpubkey_address":"bc1qa","value":9223372036854775808}})")));
    EXPECT_EQ(read_esplora_output(json::parse(R"({"scriptpubkey_address":"bc1qa","value":9223372036854775807})")),
              (UtxoLeg{"bc1qa", 9223372036854775807LL}));
    EXPECT_FALSE(read_esplora_output(json::parse(R"({"scriptpubkey_type":"op_return","value":0})")));
    EXPECT_FALSE(read_esplora_output(json::parse(R"("text")")));

    // BlockCypher inputs read "output_value" and outputs read "value"; the first listed address is
    // taken, and an empty, null or non-string list gives no leg.
    EXPECT_EQ(read_blockcypher_input(json::parse(R"({"addresses":["DA","DB"],"output_value":7})")), (UtxoLeg{"DA", 7}));
    EXPECT_FALSE(read_blockcypher_input(json::parse(R"({"addresses":[],"output_value":7})")));
    EXPECT_FALSE(read_blockcypher_input(json::parse(R"({"addresses":[1],"output_value":7})")));
    EXPECT_FALSE(read_blockcypher_input(json::parse(R"({"addresses":["DA"],"value":7})")));
    EXPECT_EQ(read_blockcypher_output(json::parse(R"({"addresses":["DA"],"value":7})")), (UtxoLeg{"DA", 7}));
    EXPECT_FALSE(read_blockcypher_output(json::parse(R"({"addresses":null,"value":7})")));
}

// A service may send any 64-bit time; one the texts cannot show, or one before 1970, is no time.
TEST(ServiceTimes, OutOfRangeBlockTimesReadAsUnknown) {
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t XRPL_EPOCH = 946684800;
    struct Case { std::int64_t secs, want; };
    // The upper bound lies between 253402300799 and 253402300800; zero, negative and extreme
    // values all read as 0.
    const Case cases[] = {
        {1700000000, 1700000000}, {253402300799, 253402300799}, {253402300800, 0},
        {MAX, 0}, {MIN, 0}, {MIN + 3600, 0}, {-1, 0}, {0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secs);
        // Marked confirmed so the parser reads block_time.
        json esplora = json::array({{{"txid", "t"}, {"status", {{"confirmed", true}, {"block_time", c.secs}}}}});
        auto ok = std::get<txscan::Ok>(txscan::esplora_records(esplora, ME, Chain::Btc));
        ASSERT_EQ(ok.txs.size(), 1u);
        EXPECT_EQ(ok.txs[0].time, c.want);

        // Seconds become TRON milliseconds, clamped to the 64-bit range instead of overflowing;
        // for example 1700000000 gives 1700000000000.
        const std::int64_t ms = c.secs > MAX / 1000 ? MAX : c.secs < MIN / 1000 ? MIN : c.secs * 1000;
        // A TransferContract element, so the record counts as a native transfer.
        json tron = {{"data", json::array({{{"txID", "t"}, {"block_timestamp", ms},
                                            {"raw_data", {{"contract", json::array({{{"type", "TransferContract"}}})}}}}})}};
        auto trx = txscan::tron_native_records(tron);
        ASSERT_EQ(trx.size(), 1u);
        EXPECT_EQ(trx[0].time, c.want);

        // XRP dates count seconds from XRPL_EPOCH: 1700000000 - 946684800 = 753315200; values near
        // MIN clamp to MIN rather than underflow.
        const std::int64_t ledger = c.secs < MIN + XRPL_EPOCH ? MIN : c.secs - XRPL_EPOCH;
        // A successful Payment, so the parser keeps it.
        json xrp = {{"result", {{"transactions", json::array({{{"tx", {{"TransactionType", "Payment"},
                                                                        {"Amount", "1"}, {"date", ledger}}},
                                                                {"meta", {{"TransactionResult", "tesSUCCESS"}}}}})}}}};
        auto drops = std::get<txscan::Ok>(txscan::xrp_records(xrp));
        ASSERT_EQ(drops.txs.size(), 1u);
        EXPECT_EQ(drops.txs[0].time, c.want);
    }
}
