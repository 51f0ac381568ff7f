/*
 * Checks the engine's display texts: how long addresses are cut short, how addresses are
 * normalized, and the one-line text for a balance change event.
 */
#include "engine/texts.h"

#include <gtest/gtest.h>

#include "store/records.h"

using namespace engine;

TEST(ShortAddr, CutsLongTextsOnly) {
    EXPECT_EQ(short_addr("0123456789abcdef"), "0123456789abcdef");  // 16 bytes: whole
    EXPECT_EQ(short_addr("0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed"), "0x5aAeb6…1BeAed");
    // One byte over the 16-byte limit is enough to cut. The first 8 and last 6 bytes stay around
    // an ellipsis, so 17 bytes become 01234567…bcdefg.
    EXPECT_EQ(short_addr("0123456789abcdefg"), "01234567…bcdefg");
    EXPECT_EQ(short_addr(""), "");
    // Non-ASCII text is cut at character boundaries, never inside one.
    EXPECT_EQ(short_addr("一二三四五六七八"), "一二…七八");
}

TEST(NormalizeAddress, LowerCasesHexOnly) {
    // The prefix is dropped whatever its case and the hex is lower-cased. Text without the prefix,
    // like the Tron-style address below, keeps its case.
    EXPECT_EQ(normalize_address("0xAbC"), "abc");
    EXPECT_EQ(normalize_address("0XABC"), "abc");
    EXPECT_EQ(normalize_address("TAbC"), "TAbC");
    // A bare prefix leaves an empty text, while a lone 0 is no prefix and stays.
    EXPECT_EQ(normalize_address("0x"), "");
    EXPECT_EQ(normalize_address("0"), "0");
}

TEST(EventLine, Cases) {
    store::ChangeEvent whale;
    whale.kind = "whale";
    whale.addr = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
    whale.chain = "bsc";
    whale.sym = "BNB";
    whale.dec = 18;
    // 2×10^18 at 18 decimals is 2 whole coins, written with a plus sign.
    whale.delta = static_cast<base::i128>(2000000000000000000ULL);
    whale.twd = 30000;
    // With no label, the whale line shows an eye and the shortened address. The chain key becomes
    // its display name, and 30000 gets a thousands comma.
    EXPECT_EQ(event_line(whale), "👁 0x5aAeb6…1BeAed\u3000BSC（幣安鏈） BNB +2（NT$30,000）");

    store::ChangeEvent cold;
    cold.label = "冷錢包";
    cold.addr = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
    cold.chain = "eth";
    cold.sym = "USDT";
    cold.dec = 6;
    cold.delta = -1500000;
    cold.twd = -47.2;
    cold.kind = "out";
    // The label replaces the address, -1500000 at 6 decimals reads -1.5, and NT$ -47.2 is shown as
    // -47.
    EXPECT_EQ(event_line(cold), "冷錢包\u3000以太坊 USDT -1.5（NT$-47）");

    store::ChangeEvent odd;
    odd.label = "x";
    odd.chain = "sol";
    odd.sym = "SOL";
    odd.dec = 9;
    odd.delta = 0;
    // An unknown chain key shows as a question mark and a zero change carries no sign. With twd
    // left unset, no NT$ part follows.
    EXPECT_EQ(event_line(odd), "x\u3000? SOL 0");
}
