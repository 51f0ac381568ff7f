// The log-scan arithmetic of BSC and Polygon, without a network.
#include "txscan/evm.h"

#include <gtest/gtest.h>

using chains::Chain;
using nlohmann::json;
using txscan::TxScanMode;

namespace {

// The contract placed on every built log; the examination tests expect it to be listed as USDT.
const char* BSC_USDT = "0x55d398326f99059fF775485246999027B3197955";
// The examined address, left-padded to 32 bytes as address_topic produces it; it is used as the
// third topic, the receiver.
const char* ME_TOPIC = "0x000000000000000000000000a1b2c3d4e5f60718293a4b5c6d7e8f9012345678";
// The sender topic of every built log, which becomes from "0x1111…1111".
const char* OTHER_TOPIC = "0x0000000000000000000000001111111111111111111111111111111111111111";

// Builds a log in a block written by hex_block, with the transfer topic, OTHER as sender and ME as
// receiver; the default data "0x64" is an amount of 100.
json transfer_log(std::uint64_t block, const std::string& txid, const std::string& data = "0x64") {
    return json{{"address", BSC_USDT},
                {"blockNumber", txscan::hex_block(block)},
                {"data", data},
                {"topics", {txscan::TRANSFER_TOPIC, OTHER_TOPIC, ME_TOPIC}},
                {"transactionHash", txid}};
}

}  // namespace

// Any number of leading "0x" is dropped and a '+' is let through, while a capital X, bad digits,
// values above 64 bits and any non-text value all give 0.
TEST(ParseHexQuantity, Cases) {
    struct Case {
        json v;
        std::uint64_t want;
    } cases[] = {
        {"0x10", 16},
        {"0x0x1f", 31},  // every leading "0x" goes
        {"0xFF", 255},
        {"0x+a", 10},
        {"ff", 255},
        {"0X10", 0},  // capital X is not a prefix
        {"0x", 0},
        {"0xffffffffffffffff", 0xffffffffffffffffULL},
        {"0x10000000000000000", 0},  // above 64 bits
        {"0x00000000000000000001", 1},
        {"0xg", 0},
        {16, 0},  // a number is not a quantity text
        {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(txscan::parse_hex_quantity(c.v), c.want) << c.v.dump();
}

// The cases pin these rules: a first scan starts 10000 blocks below the head, but never below 0;
// an incremental scan starts at the later of cursor + 1 and head − 40000, for example 90000000 −
// 40000 = 89960000, and gives nothing once the cursor reaches the head.
TEST(ScanRange, StartAndWindows) {
    using txscan::scan_start;
    EXPECT_EQ(scan_start(TxScanMode::FirstScan, 0, 5000), 0u);
    EXPECT_EQ(scan_start(TxScanMode::FirstScan, 123, 50000), 40000u);
    EXPECT_EQ(scan_start(TxScanMode::Incremental, 50000, 50000), std::nullopt);
    EXPECT_EQ(scan_start(TxScanMode::Incremental, 60000, 50000), std::nullopt);
    EXPECT_EQ(scan_start(TxScanMode::Incremental, UINT64_MAX, 50000), std::nullopt);
    EXPECT_EQ(scan_start(TxScanMode::Incremental, 0, 90000000), 89960000u);
    EXPECT_EQ(scan_start(TxScanMode::Incremental, 10000, 50000), 10001u);   // 40000 behind: continue
    EXPECT_EQ(scan_start(TxScanMode::Incremental, 9999, 50000), 10000u);    // 40001 behind: last 40000 only
    EXPECT_EQ(scan_start(TxScanMode::Incremental, 0, 30000), 1u);

    using W = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    // Inclusive ranges are cut into 5000-block windows, so 0..5000 becomes [0,4999] and
    // [5000,5000]; the UINT64_MAX case checks that the last window stops without wrapping.
    EXPECT_EQ(txscan::scan_windows(0, 5000), (W{{0, 4999}, {5000, 5000}}));
    EXPECT_EQ(txscan::scan_windows(40000, 50000), (W{{40000, 44999}, {45000, 49999}, {50000, 50000}}));
    EXPECT_EQ(txscan::scan_windows(7, 7), (W{{7, 7}}));
    EXPECT_EQ(txscan::scan_windows(UINT64_MAX - 2, UINT64_MAX), (W{{UINT64_MAX - 2, UINT64_MAX}}));
}

TEST(ScanRange, TopicAndBlockTexts) {
    // The prefix may be "0x" or "0X", and the rest is lowercased and padded to 64 hex digits.
    EXPECT_EQ(txscan::address_topic("0xA1B2c3d4e5f60718293a4b5c6d7e8f9012345678"), ME_TOPIC);
    EXPECT_EQ(txscan::address_topic("0XA1B2C3D4E5F60718293A4B5C6D7E8F9012345678"), ME_TOPIC);
    EXPECT_EQ(txscan::hex_block(0), "0x0");
    // Blocks are written in lowercase hex without padding: 4999 = 0x1387.
    EXPECT_EQ(txscan::hex_block(4999), "0x1387");
}

TEST(ExamineLogs, FieldsAmountsAndSkippedLogs) {
    // The data 0x5f5e100 is 100000000; "0x" reads as zero; "0x1" followed by 32 zeros is 2^128,
    // which is too wide to keep.
    std::vector<json> logs = {
        transfer_log(10, "0xa", "0x0000000000000000000000000000000000000000000000000000000005f5e100"),
        transfer_log(10, "0xb", "0x"),            // zero
        transfer_log(10, "0xc", "0xzz"),          // unreadable: not a zero transfer, left out
        transfer_log(10, "0xc2", "0x+5"),         // no sign in a log's value: left out
        transfer_log(11, "0xd", "0x1" + std::string(32, '0')),  // 129 bits: left out
    };
    logs.push_back(transfer_log(11, "0xe"));
    // A contract outside the coin table is dropped.
    logs.back()["address"] = "0x0000000000000000000000000000000000000bad";  // not a coin-table contract
    logs.push_back(transfer_log(11, "0xf"));
    logs.back()["topics"] = {txscan::TRANSFER_TOPIC, "0x12"};  // too few topics
    logs.push_back(transfer_log(11, "0xg"));
    logs.back()["topics"][1] = "0x1234";  // short topic
    // Despite a short sender topic, this log is kept with from "0x", and an uppercase contract
    // still finds its coin row while keeping its spelling.
    logs.back()["address"] = "0x55D398326F99059FF775485246999027B3197955";
    logs.push_back(transfer_log(12, "0xh"));
    logs.back().erase("data");  // no amount at all

    // Times are 1000 + block, and 100 is the end of the scanned range.
    auto scan = txscan::examine_logs(Chain::Bsc, logs, 100, [](std::uint64_t b) { return std::int64_t(1000 + b); });
    // With fewer logs than the cap, the cursor becomes the range end that was passed in.
    EXPECT_EQ(scan.cursor, 100u);
    // Only 0xa, 0xb and 0xg survive.
    ASSERT_EQ(scan.txs.size(), 3u);
    // Newest first: block 11 before block 10, equal times keep the order of collection.
    EXPECT_EQ(scan.txs[0].txid, "0xg");
    EXPECT_EQ(scan.txs[0].from, "0x");
    EXPECT_EQ(scan.txs[0].contract, "0x55D398326F99059FF775485246999027B3197955");
    EXPECT_EQ(scan.txs[0].time, 1011);
    EXPECT_EQ(scan.txs[1].txid, "0xa");
    EXPECT_TRUE(scan.txs[1].amount == 100000000);
    EXPECT_EQ(scan.txs[1].from, "0x1111111111111111111111111111111111111111");
    EXPECT_EQ(scan.txs[1].to, "0xa1b2c3d4e5f60718293a4b5c6d7e8f9012345678");
    EXPECT_EQ(scan.txs[1].symbol, "USDT");
    EXPECT_EQ(scan.txs[1].decimals, 18u);
    EXPECT_TRUE(scan.txs[1].listed);
    EXPECT_EQ(scan.txs[2].txid, "0xb");
    EXPECT_TRUE(scan.txs[2].amount == 0);
}

TEST(ExamineLogs, BlockTimesAskedForTenBlocksAtMost) {
    std::vector<json> logs;
    // Thirteen logs in twelve distinct blocks; block 3 appears twice.
    for (std::uint64_t b = 1; b <= 12; ++b) logs.push_back(transfer_log(b, "0x" + std::to_string(b)));
    logs.push_back(transfer_log(3, "0xrepeat"));
    int asked = 0;
    auto scan = txscan::examine_logs(Chain::Bsc, logs, 20, [&](std::uint64_t b) {
        ++asked;
        return b == 5 ? std::int64_t(0) : std::int64_t(1000 + b);  // a failed lookup stays 0
    });
    // Only ten lookups happen: the repeated block 3 reuses its time, and blocks 11 and 12 get no
    // lookup and keep 0.
    EXPECT_EQ(asked, 10);
    ASSERT_EQ(scan.txs.size(), 13u);
    std::map<std::string, std::int64_t> time_of;
    for (const auto& r : scan.txs) time_of[r.txid] = r.time;
    EXPECT_EQ(time_of["0x3"], 1003);
    EXPECT_EQ(time_of["0xrepeat"], 1003);
    // A lookup that answers 0 is kept as 0, not retried.
    EXPECT_EQ(time_of["0x5"], 0);
    EXPECT_EQ(time_of["0x10"], 1010);
    EXPECT_EQ(time_of["0x11"], 0);
    EXPECT_EQ(time_of["0x12"], 0);
}

// The cap on examined logs must never let the cursor pass a block with unexamined logs, and every
// scan must still make progress.
TEST(ExamineLogs, CapKeepsTheCursorBeforeUnexaminedBlocks) {
    // Every block gets time 5, so only the cursor and the count matter here.
    auto noon = [](std::uint64_t) { return std::int64_t(5); };
    struct Case {
        const char* name;
        std::vector<std::uint64_t> blocks;  // one log per entry, in arrival order
        // Every case scans up to block 1000.
        std::uint64_t cursor;
    } cases[] = {
        {"40 logs: all examined", std::vector<std::uint64_t>(40, 7), 1000},
        {"45 logs in 45 blocks", [] { std::vector<std::uint64_t> v; for (int i = 0; i < 45; ++i) v.push_back(100 + i); return v; }(), 139},
        {"cap splits a block: redo that block", [] { std::vector<std::uint64_t> v(39, 100); v.push_back(200); v.push_back(200); v.push_back(300); return v; }(), 199},
        {"one block holds more than the cap: move past it", std::vector<std::uint64_t>(41, 500), 500},
        // Arrival order is window by window, incoming then outgoing: the examination goes by block.
        {"outgoing log of an early block arrives last", [] { std::vector<std::uint64_t> v; for (int i = 0; i < 45; ++i) v.push_back(101 + i); v.push_back(100); return v; }(), 139},
    };
    // With at most 40 logs examined, taken in block order: 45 logs in blocks 100..144 stop at 139;
    // 39 logs in block 100 plus two in block 200 would split block 200, so the cursor is 199; 41
    // logs in one block still move to 500.
    for (const auto& c : cases) {
        std::vector<json> logs;
        for (std::size_t i = 0; i < c.blocks.size(); ++i) logs.push_back(transfer_log(c.blocks[i], "0x" + std::to_string(i)));
        auto scan = txscan::examine_logs(Chain::Bsc, logs, 1000, noon);
        EXPECT_EQ(scan.cursor, c.cursor) << c.name;
        // No case examines more than 40 logs.
        EXPECT_EQ(scan.txs.size(), std::min<std::size_t>(c.blocks.size(), 40)) << c.name;
    }
}
