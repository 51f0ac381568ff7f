/*
 * Tests the address-poisoning checks of the engine: the genuine symbol list, looks_alike on
 * address heads and tails, the OwnAddresses index, symbol folding and detect_suspicious_txs.
 * detect_suspicious_txs takes the watched entry, the chain, a batch of transactions, a seen-state
 * of transaction keys, a first-scan flag, the user's own entries and the current time. It returns
 * one poison event per new transaction that has findings. The seen-state carries over between
 * calls: a key recorded once silences that transaction later, even after a round trip through
 * tx_seen_to_json and tx_seen_from_json. Expected notes are built from the exact user-facing
 * texts, so any change of wording shows up here.
 */
#include "engine/suspicious.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "chains/texts.h"
#include "netsim/netsim.h"
#include "txscan/dispatch.h"
#include "txscan/rules.h"

using chains::Chain;
using engine::detect_suspicious_txs;
using engine::looks_alike;
using store::AddressEntry;
using txscan::TxRecord;
using nlohmann::json;

namespace {

const std::string OWN = "0xAb5801a7D398351b8bE11C439e05C5B3259aeC9B";
// OWN2 and fake_other, defined further down, share 9f00 and 0001 around different middles.
const std::string OWN2 = "0x9f00aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa0001";
const std::string FRIEND = "0x1234567890abcdef1234567890abcdef12345678";
// FRIEND_FAKE shares the first and last four hex digits after 0x with FRIEND, so it looks like
// FRIEND once FRIEND becomes known by being paid.
const std::string FRIEND_FAKE = "0x1234ffffffffffffffffffffffffffffffff5678";
const std::string OWN_FAKE = "0xab58ffffffffffffffffffffffffffffffffec9b";  // head/tail of OWN, other case
// STRANGER shares neither head nor tail with any own or friend address, so only the non-look-alike
// findings can fire on it.
const std::string STRANGER = "0xabc0000000000000000000000000000000000abc";
constexpr std::int64_t NOW = 1766000000;  // the time the caller gives, later than every transaction's

// Builds a transfer with 6 decimals. By default it carries a contract, so it counts as a token
// transfer, and its time is earlier than NOW. Passing std::nullopt as the contract makes it a
// native transfer, and a time of 0 means it has no time.
TxRecord tx(std::string id, std::string sym, std::string from, std::string to, bool listed, base::u128 amount,
            std::optional<std::string> contract = std::string("0xtoken"), std::int64_t time = 1765000000) {
    TxRecord t;
    t.txid = std::move(id);
    t.symbol = std::move(sym);
    t.from = std::move(from);
    t.to = std::move(to);
    t.listed = listed;
    t.amount = amount;
    t.contract = std::move(contract);
    t.time = time;
    t.decimals = 6;
    return t;
}

// The watched entry used by most tests: labelled, and also passed as the user's only own address.
AddressEntry own() { return AddressEntry{"我的ETH", OWN, "我的錢包", false}; }

// Turns a literal into std::string so that mixed-script texts compare and concatenate as strings.
std::string s(const char* u8) { return u8; }

}  // namespace

// The set must hold exactly these thirteen symbols, and the size check rules out repeats in the
// array itself.
TEST(GenuineSymbols, TheMarketCoinsButLitecoinsAndDogecoins) {
    const std::set<std::string_view> genuine(engine::GENUINE_SYMBOLS.begin(), engine::GENUINE_SYMBOLS.end());
    EXPECT_EQ(genuine, (std::set<std::string_view>{"USDT", "USDC", "ETH", "BNB", "TRX", "BTC", "POL", "XAUT", "SHIB",
                                                   "APE", "BITO", "TON", "XRP"}));
    EXPECT_EQ(genuine.size(), engine::GENUINE_SYMBOLS.size()) << "each once";
}

TEST(LooksAlike, Table) {
    struct Case {
        std::string a, b;
        bool expected;
        const char* why;
    };
    // The rows show the comparison. A type prefix is dropped (0x or 0X, T, bc1q, r, ltc1, M, L,
    // D), then the first four and last four characters are compared, ignoring case after 0x. Texts
    // that are the same address answer false. bc1q against bc1p strips differently, so the heads
    // differ, and ltc1qabc against ltc1qabd differ in the four characters after ltc1. Lengths
    // count characters: T plus four CJK characters is 13 bytes yet too short, while multi-byte
    // middles compare as whole characters.
    const std::vector<Case> cases = {
        {OWN_FAKE, OWN, true, "EVM head and tail agree regardless of letter case"},
        {"0x" "ab58" "1111111111111111111111111111111a" "ec9b", OWN, true, "self-test form"},
        {OWN, "0xab5801a7d398351b8be11c439e05c5b3259aec9b", false, "same address in other case"},
        {"0XAB5801A7D398351B8BE11C439E05C5B3259AEC9B", OWN, false, "0X prefix is the same address"},
        {"0xab58ffffffffffffffffffffffffffffffff0000", OWN, false, "only the head agrees"},
        {"0x0000ffffffffffffffffffffffffffffffffec9b", OWN, false, "only the tail agrees"},
        {"abcdefghijk", "abcdefghijz", false, "11-byte texts are too short"},
        {"TWd4WXXXXXXXXXXXXXXXXXXXXXXXX5jwb", "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb", true, "TRON skips the T"},
        {"TAAAA1111111111111111111111111aaaa", "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb", false, "TRON head differs"},
        {"TXd4WXXXXXXXXXXXXXXXXXXXXXXXX5jwb", "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb", false,
         "the character right after T counts"},
        {"bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", "bc1qar0sxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxf5mdq", true,
         "bech32 skips bc1q"},
        {"bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", "bc1par0sxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxf5mdq", false,
         "bc1q and bc1p share no type prefix, so the heads bc1q/bc1p differ"},
        {"rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh", "rHb9xxxxxxxxxxxxxxxxxxxxxxxxxxxyTh", false,
         "XRP skips the r: the 4 after it differ here"},
        {"rHb9CJAWyB4rj91VRWn96DkukG4bwdtyTh", "rHb9CJxxxxxxxxxxxxxxxxxxxxxxxdtyTh", true, "XRP look-alike"},
        // The first 4 agree but the 4 after the type prefix do not.
        {"ltc1qabc1111111111wxyz", "ltc1qabd2222222222wxyz", false, "Litecoin skips ltc1"},
        {"MQd1fJwqBJvwLuyhr17PhEFx1swiqDbPQS", "MQd1xJwqBJvwLuyhr17PhEFx1swiqDbPQS", false, "Litecoin skips M"},
        {"LQd1fJwqBJvwLuyhr17PhEFx1swiqDbPQS", "LQd1xJwqBJvwLuyhr17PhEFx1swiqDbPQS", false, "Litecoin skips L"},
        {"DH5yaieqoZN36fDVciNyRueRGvGLR3mr7L", "DH5yxieqoZN36fDVciNyRueRGvGLR3mr7L", false, "Dogecoin skips D"},
        {"XYZWabcdefgh", "XYZWabcdefgh", false, "identical texts"},
        {"XYZWabcdefgh", "XYZWzzzzefgh", true, "no type prefix: first 4 and last 4 of 12 bytes"},
        {"TXYZWabcdefg", "TXYZWzzzdefg", true, "p=1 with 12 characters still leaves more than p+4"},
        {s("T甲乙丙丁"), s("T甲乙丙丁甲乙丙丁"), false, "13 bytes but no more than p+4 characters"},
        {s("T甲乙丙丁X戊己庚辛"), s("T甲乙丙丁YY戊己庚辛"), true, "multi-byte characters compare as characters"},
    };
    for (const auto& c : cases) EXPECT_EQ(looks_alike(c.a, c.b), c.expected) << c.why << ": " << c.a << " / " << c.b;
}

// The own addresses' look-ups give what walking the whole list in order gives. The texts are drawn
// from a few characters so that many share a head and tail, under every kind of type prefix, in
// both letter cases, too short, with several characters to a byte, and listed twice.
TEST(OwnAddresses, FindWhatWalkingTheListFinds) {
    // The fixed seed keeps the draw the same on every run, and with it the bounds checked at the
    // end.
    std::mt19937 random(20261216);
    auto pick = [&](std::initializer_list<const char*> from) { return std::string(from.begin()[random() % from.size()]); };
    auto text = [&] {
        // Each text is a random type prefix, a head of "ab" plus two picks, zero to six middle
        // characters, and a tail of two picks plus "yz". Heads and tails therefore collide often,
        // and 甲 makes some of them multi-byte.
        std::string t = pick({"", "0x", "0X", "T", "bc1q", "bc1p", "ltc1", "M", "L", "D", "r", "X"});
        t += "ab" + pick({"a", "A", "甲"}) + pick({"a", "B"});
        for (std::size_t n = random() % 7; n > 0; --n) t += pick({"x", "y", "Z"});
        return t + pick({"a", "A", "甲"}) + pick({"b", "B"}) + "yz";
    };
    std::vector<AddressEntry> owns;
    for (int i = 0; i < 400; ++i) {
        // Every fiftieth entry repeats an earlier address, so the index must return the first of
        // the duplicates, as the linear walk does.
        const std::string addr = i % 50 == 49 ? owns[random() % owns.size()].addr : text();
        owns.push_back(AddressEntry{"名" + std::to_string(i), addr, "我的錢包", false});
    }
    const engine::OwnAddresses index(owns);
    std::vector<std::string> others;
    for (int i = 0; i < 400; ++i) others.push_back(text());
    for (int i = 0; i < 100; ++i) others.push_back(owns[random() % owns.size()].addr);
    int alike = 0, held = 0;
    for (const std::string& other : others) {
        auto walked = std::find_if(owns.begin(), owns.end(), [&](const AddressEntry& e) { return looks_alike(other, e.addr); });
        // first_look_alike must return the entry the walk finds first, with that entry's label as
        // its name and the same address.
        const engine::OwnAddresses::Known* found = index.first_look_alike(other);
        if (walked == owns.end()) {
            EXPECT_EQ(found, nullptr) << other << " looks like " << found->addr;
        } else {
            ++alike;
            ASSERT_NE(found, nullptr) << other << " looks like " << walked->addr;
            EXPECT_EQ(found->name, walked->label) << other;
            EXPECT_EQ(found->addr, walked->addr) << other;
        }
        // holds must agree with same_address for the text as drawn, in all capitals and in all
        // small letters, which exercises the case rules of each prefix.
        for (const std::string& variant : {other, base::ascii_upper(other), base::ascii_lower(other)}) {
            const bool same = std::any_of(owns.begin(), owns.end(),
                                          [&](const AddressEntry& e) { return txscan::same_address(e.addr, variant); });
            held += same;
            EXPECT_EQ(index.holds(variant), same) << variant;
        }
    }
    // The draw gives both answers plenty of times.
    EXPECT_GT(alike, 50);
    EXPECT_LT(alike, 450);
    EXPECT_GT(held, 100);
}

// fold_symbol keeps only letters and digits, upper-cases them, and maps Cyrillic letters shaped
// like Latin ones onto those. Greek and full-width letters pass unchanged, and an empty text folds
// to empty.
TEST(FoldSymbol, LettersAndDigitsUpperCasedWithCyrillicLookAlikesMapped) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"usdt", "USDT"},
        {s("USDТ"), "USDT"},            // Cyrillic capital Т
        {s("usdт"), "USDT"},            // Cyrillic small т is upper-cased first
        {s("ЕТН"), "ETH"},              // Е, Т, Н
        {s("ХRР"), "XRP"},              // Х, Р
        {"U-S.D T", "USDT"},            // separators are not letters
        {s("USDT\u200b"), "USDT"},      // zero-width space dropped
        {s("USD₮"), "USD"},             // currency sign is not a letter
        {s("USDΤ"), s("USDΤ")},         // Greek Tau is not folded
        {s("ＵＳＤＴ"), s("ＵＳＤＴ")},  // full-width letters stay what they are
        {s("BıTO"), "BITO"},            // dotless i upper-cases to I
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::fold_symbol(c.in), c.out) << c.in;
}

// One transaction per row, judged alone with a fresh memory; the expected note is built from the
// finding texts the user reads.
TEST(DetectSuspicious, FindingsTable) {
    // The note shortens the counterparty to its first eight and last six characters around an
    // ellipsis, then names the own entry's label and gives its full address.
    const std::string LOOKALIKE_OWN = "對方地址 0xab58ff…ffec9b 跟「我的ETH」頭尾一樣但不是同一個（仿冒地址）：" + OWN;
    const std::string ZERO_IN = "零元代幣轉帳（地址投毒：讓你的紀錄出現假地址）";
    struct Case {
        const char* name;
        TxRecord t;
        std::optional<std::string> note;  // none: no event
    };
    // A transaction's findings join with a full-width semicolon in the order look-alike, zero
    // value, fake token; the counterparty follows after a full-width space. The zero-value finding
    // needs a contract field, even an empty one. The fake-token finding needs an unlisted incoming
    // transfer whose folded symbol is genuine, and the note quotes the symbol as received.
    const std::vector<Case> cases = {
        {"look-alike sender of an own address", tx("a", "USDT", OWN_FAKE, OWN, true, 5),
         LOOKALIKE_OWN + "　對方：" + OWN_FAKE},
        {"zero-value incoming token from a look-alike: both findings, look-alike first",
         tx("b", "USDT", OWN_FAKE, OWN, true, 0), LOOKALIKE_OWN + "；" + ZERO_IN + "　對方：" + OWN_FAKE},
        {"zero-value outgoing token transfer", tx("c", "USDT", OWN, STRANGER, true, 0),
         "零元轉帳「從你的地址」轉給 0xabc000…000abc——不是你做的，是騙子冒名，目的是讓你以後複製到這個假地址"
         "　對方：" + STRANGER},
        {"empty contract text still counts as a token", tx("d", "USDT", STRANGER, OWN, true, 0, std::string("")),
         ZERO_IN + "　對方：" + STRANGER},
        {"zero-value native transfer is not a token transfer", tx("e", "ETH", STRANGER, OWN, true, 0, std::nullopt),
         std::nullopt},
        {"fake USDT with a Cyrillic Т", tx("f", s("USDТ"), STRANGER, OWN, false, 9),
         s("假代幣「USDТ」冒充 USDT（合約不是正牌的，看到的數字是假的）　對方：") + STRANGER},
        {"fake token in lower case", tx("g", "usdt", STRANGER, OWN, false, 9),
         s("假代幣「usdt」冒充 USDT（合約不是正牌的，看到的數字是假的）　對方：") + STRANGER},
        {"fake ETH from Cyrillic letters with a separator", tx("h", s("Е-ТН"), STRANGER, OWN, false, 9),
         s("假代幣「Е-ТН」冒充 ETH（合約不是正牌的，看到的數字是假的）　對方：") + STRANGER},
        {"zero-value fake token: both findings", tx("i", "USDC", STRANGER, OWN, false, 0),
         ZERO_IN + "；假代幣「USDC」冒充 USDC（合約不是正牌的，看到的數字是假的）　對方：" + STRANGER},
        {"listed USDT is genuine", tx("j", "USDT", STRANGER, OWN, true, 9), std::nullopt},
        {"outgoing unlisted fake symbol is not tested", tx("k", s("USDТ"), OWN, STRANGER, false, 9), std::nullopt},
        {"unlisted token with an unknown name", tx("l", "PEPE", STRANGER, OWN, false, 9), std::nullopt},
        {"Litecoin's and Dogecoin's coins are not compared", tx("l2", "DOGE", STRANGER, OWN, false, 9), std::nullopt},
        {"the last of the borrowed names", tx("l3", "XRP", STRANGER, OWN, false, 9),
         s("假代幣「XRP」冒充 XRP（合約不是正牌的，看到的數字是假的）　對方：") + STRANGER},
        {"Greek Tau is not a Cyrillic look-alike", tx("m", s("USDΤ"), STRANGER, OWN, false, 9), std::nullopt},
        {"ordinary incoming transfer", tx("n", "USDT", STRANGER, OWN, true, 3000000), std::nullopt},
        {"incoming compares 0x addresses without case", tx("o", "usdt", STRANGER, "0xab5801a7d398351b8be11c439e05c5b3259aec9b", false, 1),
         s("假代幣「usdt」冒充 USDT（合約不是正牌的，看到的數字是假的）　對方：") + STRANGER},
    };
    for (const auto& c : cases) {
        // A fresh seen-state per row keeps the rows independent. The key is recorded whether or
        // not the row raises anything.
        auto state = engine::new_tx_seen_state();
        auto events = detect_suspicious_txs(own(), Chain::Eth, {c.t}, state, false, {own()}, NOW);
        EXPECT_TRUE(engine::tx_seen_contains(state, engine::tx_seen_key(Chain::Eth, c.t))) << c.name;
        if (!c.note) {
            EXPECT_TRUE(events.empty()) << c.name << ": " << (events.empty() ? "" : events[0].note);
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].note, *c.note) << c.name;
        EXPECT_EQ(events[0].kind, "poison") << c.name;
        EXPECT_EQ(events[0].txid, c.t.txid) << c.name;
    }
}

TEST(DetectSuspicious, FirstScanSuffixStandsBeforeTheCounterparty) {
    auto state = engine::new_tx_seen_state();
    auto t = tx("a", "USDT", OWN_FAKE, OWN, true, 0);
    // With the first-scan flag set, a marker text stands after the findings and before the
    // counterparty part.
    auto events = detect_suspicious_txs(own(), Chain::Eth, {t}, state, true, {own()}, NOW);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].note, "對方地址 0xab58ff…ffec9b 跟「我的ETH」頭尾一樣但不是同一個（仿冒地址）：" + OWN +
                                  "；零元代幣轉帳（地址投毒：讓你的紀錄出現假地址）（較早的交易）　對方：" + OWN_FAKE);
}

TEST(DetectSuspicious, SelfTestSampleFlagsExactlyTheThreeBadOnesOnce) {
    // t1 pays FRIEND, which makes FRIEND known; t2 comes from FRIEND_FAKE; t3 sends zero to
    // FRIEND_FAKE; t4 carries a symbol with a Cyrillic letter and is unlisted; t5 is an ordinary
    // receipt. A paid receiver is named in the note by its shortened address.
    std::vector<TxRecord> txs = {
        tx("t1", "USDT", OWN, FRIEND, true, 5000000),
        tx("t2", "USDT", FRIEND_FAKE, OWN, true, 1),
        tx("t3", "USDT", OWN, FRIEND_FAKE, true, 0),
        tx("t4", s("USDТ"), "0xbad0000000000000000000000000000000000bad", OWN, false, 9000000),
        tx("t5", "USDT", STRANGER, OWN, true, 3000000),
    };
    auto state = engine::new_tx_seen_state();
    auto events = detect_suspicious_txs(own(), Chain::Eth, txs, state, false, {own()}, NOW);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].txid, "t2");
    EXPECT_EQ(events[1].txid, "t3");
    EXPECT_EQ(events[2].txid, "t4");
    // t2's sender looks like the receiver the user paid in t1.
    EXPECT_EQ(events[0].note, "對方地址 0x1234ff…ff5678 跟「你轉帳過的 0x123456…345678」頭尾一樣但不是同一個（仿冒地址）：" +
                                  FRIEND + "　對方：" + FRIEND_FAKE);
    // t3 goes to the look-alike: both the look-alike and the outgoing zero-value finding.
    EXPECT_EQ(events[1].note, "對方地址 0x1234ff…ff5678 跟「你轉帳過的 0x123456…345678」頭尾一樣但不是同一個（仿冒地址）：" +
                                  FRIEND +
                                  "；零元轉帳「從你的地址」轉給 0x1234ff…ff5678——不是你做的，是騙子冒名，"
                                  "目的是讓你以後複製到這個假地址　對方：" + FRIEND_FAKE);
    // Each event carries the watched entry's label and address, the chain name, the token's
    // decimals and the transaction's own time, with no TWD value and no dust flag.
    for (const auto& e : events) {
        EXPECT_EQ(e.kind, "poison");
        EXPECT_EQ(e.label, "我的ETH");
        EXPECT_EQ(e.addr, OWN);
        EXPECT_EQ(e.chain, "eth");
        EXPECT_EQ(e.dec, 6u);
        EXPECT_FALSE(e.twd.has_value());
        EXPECT_FALSE(e.dust);
        EXPECT_EQ(e.time, chains::local_time_text(1765000000));
    }
    // Incoming amounts count as positive, and t3's zero outgoing transfer gives 0. sym keeps the
    // Cyrillic letter as received.
    EXPECT_EQ(events[0].delta, 1);
    EXPECT_EQ(events[1].delta, 0);
    EXPECT_EQ(events[2].delta, 9000000);
    EXPECT_EQ(events[2].sym, s("USDТ"));
    EXPECT_EQ(state.ids.size(), 5u) << "clean transactions are recorded too";

    // With the same state, every key is already recorded, so nothing rings; a fresh state rings
    // the same three again.
    EXPECT_TRUE(detect_suspicious_txs(own(), Chain::Eth, txs, state, false, {own()}, NOW).empty());
    auto fresh = engine::new_tx_seen_state();
    EXPECT_EQ(detect_suspicious_txs(own(), Chain::Eth, txs, fresh, false, {own()}, NOW).size(), 3u);
    // The same transaction on another chain is a different key.
    EXPECT_EQ(detect_suspicious_txs(own(), Chain::Bsc, txs, state, false, {own()}, NOW).size(), 3u);
}

TEST(DetectSuspicious, KnownAddressesComeFromOwnEntriesAndPaidReceivers) {
    // A second own entry without a label is named by its short address.
    AddressEntry other{"", OWN2, "我的錢包", false};
    // fake_other shares 9f00 and 0001 with OWN2, so it looks like the second own entry rather than
    // the watched one.
    const std::string fake_other = "0x9f00bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb0001";
    auto state = engine::new_tx_seen_state();
    auto events = detect_suspicious_txs(own(), Chain::Eth, {tx("x", "USDT", fake_other, OWN, true, 1)}, state, false,
                                        {own(), other}, NOW);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].note, "對方地址 0x9f00bb…bb0001 跟「0x9f00aa…aa0001」頭尾一樣但不是同一個（仿冒地址）：" + OWN2 +
                                  "　對方：" + fake_other);

    // Receivers only count from listed outgoing transfers above zero.
    for (auto paid : {tx("p", "USDT", OWN, FRIEND, false, 5), tx("p", "USDT", OWN, FRIEND, true, 0),
                      tx("p", "USDT", STRANGER, FRIEND, true, 5)}) {
        // Each p misses one condition (listed, above zero, sent by the watched address), so q from
        // FRIEND_FAKE must not ring. p itself may still ring, as the zero-value one does.
        auto st = engine::new_tx_seen_state();
        auto ev = detect_suspicious_txs(own(), Chain::Eth, {paid, tx("q", "USDT", FRIEND_FAKE, OWN, true, 1)}, st,
                                        false, {own()}, NOW);
        for (const auto& e : ev) EXPECT_EQ(e.txid, "p") << "the look-alike of an unpaid address is not flagged";
    }
    // A paid receiver that is an own address keeps its own name.
    auto st = engine::new_tx_seen_state();
    // OWN2 is paid here as well, yet the note names it through its own entry, which is its short
    // address because the label is empty.
    auto ev = detect_suspicious_txs(own(), Chain::Eth,
                                    {tx("p", "USDT", OWN, OWN2, true, 5), tx("q", "USDT", fake_other, OWN, true, 1)}, st,
                                    false, {own(), other}, NOW);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_NE(ev[0].note.find("「0x9f00aa…aa0001」"), std::string::npos) << ev[0].note;
}

TEST(DetectSuspicious, EmptyTxidIsNeitherRecordedNorReported) {
    auto state = engine::new_tx_seen_state();
    // This transfer would ring with two findings, yet with an empty id nothing is reported and no
    // key is kept, even in a first scan.
    auto events =
        detect_suspicious_txs(own(), Chain::Eth, {tx("", "USDT", OWN_FAKE, OWN, false, 0)}, state, true, {own()}, NOW);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(state.ids.empty());
}

TEST(DetectSuspicious, HugeAmountsSaturateInsteadOfWrapping) {
    auto state = engine::new_tx_seen_state();
    // 2^127 is one past I128_MAX, so the incoming amount clamps to I128_MAX. The outgoing U128_MAX
    // clamps to -I128_MAX rather than I128_MIN. 2^127-1 is exactly I128_MAX and is negated without
    // clamping.
    const base::u128 two_127 = static_cast<base::u128>(1) << 127;
    auto events = detect_suspicious_txs(own(), Chain::Eth,
                                        {tx("in", "USDT", STRANGER, OWN, false, two_127),
                                         tx("out", "USDT", OWN, OWN_FAKE, true, base::U128_MAX),
                                         tx("out2", "USDT", OWN, OWN_FAKE, true, two_127 - 1)},
                                        state, false, {own()}, NOW);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].delta, base::I128_MAX);
    EXPECT_EQ(events[1].delta, -base::I128_MAX);
    EXPECT_EQ(events[2].delta, -base::I128_MAX);
}

TEST(DetectSuspicious, TransactionWithoutTimeGetsTheDetectionTime) {
    auto state = engine::new_tx_seen_state();
    // A transaction time of 0 is replaced by the NOW passed in.
    auto events = detect_suspicious_txs(own(), Chain::Eth, {tx("z", "USDT", STRANGER, OWN, false, 1, "0xt", 0)}, state,
                                        false, {own()}, NOW);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].time, chains::local_time_text(NOW));
}

TEST(DetectSuspicious, TronLookAlikeWithAnEmptyLabel) {
    // With an empty label, the event's label is the shortened address: its first eight and last
    // six characters.
    AddressEntry tron{"", "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb", "我的錢包", false};
    auto state = engine::new_tx_seen_state();
    auto fake = "TWd4WrZAfauD3Vxq4Z5Hpih8WTtH4H5jwb";  // a TRON address, checksum and all
    auto events = detect_suspicious_txs(tron, Chain::Tron, {tx("tr", "TRX", fake, tron.addr, true, 1, std::nullopt)},
                                        state, false, {tron}, NOW);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "TWd4WrZ9…ns5jwb");
    EXPECT_EQ(events[0].chain, "tron");
    // The seen key joins the chain name, id, sender, receiver and symbol with bars.
    EXPECT_TRUE(engine::tx_seen_contains(state, std::string("tron|tr|") + fake + "|" + tron.addr + "|TRX"));
}

// Token transfers as TronGrid lists them, read by the real client and fetcher, then judged: only
// a transfer the watched address is a side of, with a TRON address (checksum and all) on the
// other side, can raise a finding. Anything else in the list is skipped.
TEST(DetectSuspicious, OnlyTransfersOfTheAddressWithAnAddressOnTheOtherSide) {
    const std::string watched = "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb";
    const std::string a = "TRuWJh6Q8k8ZGuiD9F8sWEKVpgmxsXpPXr", b = "TDffhgkTLjrBJZ8jMg4awE2wXxEC7f5ZaM";
    const std::string look_alike = "TWd4WrZAfauD3Vxq4Z5Hpih8WTtH4H5jwb";
    const std::string broken_look_alike = "TWd4WAAAAAAAAAAAAAAAAAAAAAAAAAA5jwb";  // fails its checksum
    const struct {
        const char* name;
        std::string from, to, value;
        std::optional<std::string> finding;  // none: no event
    } rows[] = {
        {"zero value between two strangers", a, b, "0", std::nullopt},
        {"a stranger's transfer to a look-alike", a, look_alike, "0", std::nullopt},
        {"a look-alike sender that fails its checksum", broken_look_alike, watched, "1", std::nullopt},
        {"zero value to an empty receiver", watched, "", "0", std::nullopt},
        {"zero value to no address", watched, "not an address", "0", std::nullopt},
        {"zero value from no address", "not an address", watched, "0", std::nullopt},
        {"zero value to an address of another chain", watched, "0xabc0000000000000000000000000000000000abc", "0",
         std::nullopt},
        {"an address with a space", " " + a, watched, "0", std::nullopt},
        {"a look-alike sender", look_alike, watched, "1", "仿冒地址"},
        {"zero value from a stranger", a, watched, "0", "零元代幣轉帳"},
        {"zero value in the address's name", watched, a, "0", "零元轉帳「從你的地址」轉給"},
        {"an ordinary receipt", a, watched, "5000000", std::nullopt},
    };
    // Each row becomes one TronGrid token transfer with id t0, t1 and so on, a distinct timestamp
    // and the same USDT token details.
    json list = json::array();
    for (std::size_t i = 0; i < std::size(rows); ++i)
        list.push_back({{"transaction_id", "t" + std::to_string(i)}, {"type", "Transfer"},
                        {"block_timestamp", 1765000000000 + static_cast<std::int64_t>(i)}, {"value", rows[i].value},
                        {"from", rows[i].from}, {"to", rows[i].to},
                        {"token_info", {{"address", "TR7NHqjeKQxGTCi8q8ZY4pL8otSzgjLj6t"}, {"symbol", "USDT"}, {"decimals", 6}}}});
    const std::string base = "/v1/accounts/" + watched + "/transactions";
    // The netsim server answers two routes: the token transfer list at limit 30, and the confirmed
    // native list at limit 20, which is empty here.
    netsim::Server net({}, json::array({{{"host", "api.trongrid.io"}, {"path", base + "/trc20?limit=30"},
                                         {"body", {{"success", true}, {"data", list}}}},
                                        {{"host", "api.trongrid.io"}, {"path", base + "?limit=20&only_confirmed=true"},
                                         {"body", {{"success", true}, {"data", json::array()}}}}}));
    ASSERT_TRUE(net.ok()) << net.error();
    // The sleep callback does nothing, so the fetch takes no real waiting.
    auto fetched = txscan::fetch_recent_txs(Chain::Tron, watched, txscan::TxScanMode::FirstScan, 0,
                                            [](std::chrono::milliseconds) {});
    auto* ok = std::get_if<txscan::Ok>(&fetched);
    ASSERT_NE(ok, nullptr);
    ASSERT_EQ(ok->txs.size(), std::size(rows)) << "the fetcher keeps every row for the judgement";

    const AddressEntry entry{"", watched, "我的錢包", false};
    auto state = engine::new_tx_seen_state();
    // The batch is judged with the first-scan flag off. Only three rows may ring: the look-alike
    // sender whose checksum holds, zero value from a stranger, and zero value sent from the
    // watched address.
    auto events = detect_suspicious_txs(entry, Chain::Tron, ok->txs, state, false, {entry}, NOW);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string id = "t" + std::to_string(i);
        auto ev = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.txid == id; });
        if (!rows[i].finding) {
            EXPECT_EQ(ev, events.end()) << rows[i].name << ": " << (ev == events.end() ? "" : ev->note);
            continue;
        }
        ASSERT_NE(ev, events.end()) << rows[i].name;
        EXPECT_NE(ev->note.find(*rows[i].finding), std::string::npos) << rows[i].name << ": " << ev->note;
    }
    EXPECT_EQ(events.size(), 3u);
}

// Transfers between the watched address and itself or another address of the user's own list,
// in the letter cases the chain reads as the same address: anyone can send one (a token's
// transferFrom of nothing needs no allowance), and none puts a stranger's address into the
// history, so none is poisoning, a look-alike or a fake. The same transfers with a stranger do ring.
TEST(DetectSuspicious, TransfersAmongTheUsersOwnAddressesRaiseNothing) {
    const std::string OWN_B = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
    const std::string TRON_ME = "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb", TRON_B = "TRuWJh6Q8k8ZGuiD9F8sWEKVpgmxsXpPXr";
    const std::string TRON_STRANGER = "TDffhgkTLjrBJZ8jMg4awE2wXxEC7f5ZaM";
    const std::string TRON_ALIKE = "TWd4WrZAfauD3Vxq4Z5Hpih8WTtH4H5jwb";  // looks like TRON_ME
    // upper keeps the 0x prefix in small letters and capitalises the rest; lower puts the whole
    // text in small letters.
    const auto upper = [](const std::string& a) { return "0x" + base::ascii_upper(a.substr(2)); };
    const auto lower = [](const std::string& a) { return base::ascii_lower(a); };
    const struct {
        const char* name;
        Chain chain;
        std::string watched;
        std::vector<std::string> other_own;
        TxRecord t;
        bool rings;
    } rows[] = {
        {"zero value from the address to itself", Chain::Eth, OWN, {}, tx("a", "USDT", OWN, OWN, true, 0), false},
        {"zero value to itself in other letter cases", Chain::Eth, OWN, {},
         tx("a", "USDT", upper(OWN), lower(OWN), true, 0), false},
        {"zero value to another own address in capitals", Chain::Eth, OWN, {OWN_B},
         tx("a", "USDT", OWN, upper(OWN_B), true, 0), false},
        {"zero value from another own address in small letters", Chain::Eth, OWN, {OWN_B},
         tx("a", "USDT", lower(OWN_B), OWN, true, 0), false},
        {"zero value from another own address written with 0X", Chain::Eth, OWN, {OWN_B},
         tx("a", "USDT", "0X" + base::ascii_upper(OWN_B.substr(2)), OWN, true, 0), false},
        {"an own address that looks like the watched one", Chain::Eth, OWN, {OWN_FAKE},
         tx("a", "USDT", upper(OWN_FAKE), OWN, true, 1), false},
        {"a fake token from another own address", Chain::Eth, OWN, {OWN_B}, tx("a", s("USDТ"), OWN_B, OWN, false, 9),
         false},
        {"zero value from a stranger", Chain::Eth, OWN, {OWN_B}, tx("a", "USDT", STRANGER, OWN, true, 0), true},
        {"zero value to a stranger that looks like an own address", Chain::Eth, OWN, {OWN_B},
         tx("a", "USDT", OWN, OWN_FAKE, true, 0), true},
        {"BSC: zero value to itself", Chain::Bsc, OWN, {}, tx("a", "USDT", lower(OWN), OWN, true, 0), false},
        {"BSC: zero value to another own address", Chain::Bsc, OWN, {OWN_B}, tx("a", "USDT", OWN, lower(OWN_B), true, 0),
         false},
        {"BSC: zero value from another own address", Chain::Bsc, OWN, {OWN_B},
         tx("a", "USDT", upper(OWN_B), OWN, true, 0), false},
        {"BSC: zero value from a stranger", Chain::Bsc, OWN, {OWN_B}, tx("a", "USDT", STRANGER, lower(OWN), true, 0), true},
        {"TRON: zero value to itself", Chain::Tron, TRON_ME, {}, tx("a", "USDT", TRON_ME, TRON_ME, true, 0), false},
        {"TRON: zero value to another own address", Chain::Tron, TRON_ME, {TRON_B},
         tx("a", "USDT", TRON_ME, TRON_B, true, 0), false},
        {"TRON: zero value from another own address", Chain::Tron, TRON_ME, {TRON_B},
         tx("a", "USDT", TRON_B, TRON_ME, true, 0), false},
        {"TRON: an own address that looks like the watched one", Chain::Tron, TRON_ME, {TRON_ALIKE},
         tx("a", "USDT", TRON_ALIKE, TRON_ME, true, 0), false},
        {"TRON: zero value from a stranger", Chain::Tron, TRON_ME, {TRON_B}, tx("a", "USDT", TRON_STRANGER, TRON_ME, true, 0),
         true},
        {"TRON: a look-alike stranger", Chain::Tron, TRON_ME, {TRON_B}, tx("a", "USDT", TRON_ALIKE, TRON_ME, true, 1), true},
    };
    for (const auto& r : rows) {
        // The watched entry is labelled, and the extra own addresses go in unlabelled. The rows
        // check that an own address in capitals, in small letters or with 0X counts as own on EVM
        // chains. They also check that an own address looking like the watched one is no
        // look-alike, while the same transfer with a stranger rings once.
        const AddressEntry entry{"我的", r.watched, "我的錢包", false};
        std::vector<AddressEntry> owns = {entry};
        for (const std::string& a : r.other_own) owns.push_back(AddressEntry{"", a, "我的錢包", false});
        auto state = engine::new_tx_seen_state();
        const auto events = detect_suspicious_txs(entry, r.chain, {r.t}, state, false, owns, NOW);
        EXPECT_EQ(events.size(), r.rings ? 1u : 0u) << r.name << (events.empty() ? "" : ": " + events[0].note);
    }
}

// One transfer that services write in other letter cases (the ids of every chain are hexadecimal,
// EVM addresses are read in any case) rings once, seen in one run or in a later one after the
// memory went through its file; two transfers ring twice.
TEST(DetectSuspicious, OneTransferInAnyLetterCaseRingsOnce) {
    // A 64-digit hash after 0x; replacing its last character with 1 gives a different transaction.
    const std::string HASH = "0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060";
    const std::string TRON_ME = "TWd4WrZ9wn84f5x1hZhL4DHvk738ns5jwb", TRON_STRANGER = "TDffhgkTLjrBJZ8jMg4awE2wXxEC7f5ZaM";
    const std::string TRON_ID = "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90";
    const auto upper = [](const std::string& a) { return "0x" + base::ascii_upper(a.substr(2)); };
    // Different symbols in one transaction make different keys, so the last row expects two
    // events.
    const struct {
        const char* name;
        Chain chain;
        std::string watched;
        TxRecord first, again;
        std::size_t rings;
    } rows[] = {
        {"an EVM hash in capitals, then in small letters", Chain::Eth, OWN, tx(upper(HASH), "USDT", STRANGER, OWN, true, 0),
         tx(HASH, "USDT", STRANGER, OWN, true, 0), 1},
        {"the hash and both addresses in other cases", Chain::Eth, OWN, tx(HASH, "USDT", STRANGER, OWN, true, 0),
         tx("0X" + base::ascii_upper(HASH.substr(2)), "USDT", upper(STRANGER), base::ascii_lower(OWN), true, 0), 1},
        {"on BSC", Chain::Bsc, OWN, tx(HASH, "USDT", OWN, STRANGER, true, 0),
         tx(upper(HASH), "USDT", OWN, STRANGER, true, 0), 1},
        {"a TRON id in either case", Chain::Tron, TRON_ME, tx(TRON_ID, "USDT", TRON_STRANGER, TRON_ME, true, 0),
         tx(base::ascii_upper(TRON_ID), "USDT", TRON_STRANGER, TRON_ME, true, 0), 1},
        {"two transactions", Chain::Eth, OWN, tx(HASH, "USDT", STRANGER, OWN, true, 0),
         tx(HASH.substr(0, 65) + "1", "USDT", STRANGER, OWN, true, 0), 2},
        {"two transfers of one transaction", Chain::Eth, OWN, tx(HASH, "USDT", STRANGER, OWN, true, 0),
         tx(HASH, "USDC", STRANGER, OWN, true, 0), 2},
    };
    for (const auto& r : rows) {
        const AddressEntry entry{"我的", r.watched, "我的錢包", false};
        // Each row runs twice. First, both transfers go in one batch with one state. Then the
        // first goes alone, the state is written to JSON and read back, and the second goes alone.
        // Both ways must give the same count.
        auto one_run = engine::new_tx_seen_state();
        EXPECT_EQ(detect_suspicious_txs(entry, r.chain, {r.first, r.again}, one_run, false, {entry}, NOW).size(), r.rings)
            << r.name << ", in one run";
        auto earlier = engine::new_tx_seen_state();
        std::size_t rings = detect_suspicious_txs(entry, r.chain, {r.first}, earlier, false, {entry}, NOW).size();
        auto later = engine::tx_seen_from_json(engine::tx_seen_to_json(earlier));
        rings += detect_suspicious_txs(entry, r.chain, {r.again}, later, false, {entry}, NOW).size();
        EXPECT_EQ(rings, r.rings) << r.name << ", in two runs";
    }

    // A memory written before ids were kept in one case holds them as the service wrote them.
    const TxRecord t = tx(HASH, "USDT", STRANGER, OWN, true, 0);
    // The stored key has the hash and sender in capitals; it must still match the lower-case
    // transfer, so nothing rings.
    auto state = engine::tx_seen_from_json(
        json{{"ids", json::array({"eth|" + upper(HASH) + "|" + upper(STRANGER) + "|" + OWN + "|USDT"})}});
    EXPECT_TRUE(detect_suspicious_txs(own(), Chain::Eth, {t}, state, false, {own()}, NOW).empty());
}
