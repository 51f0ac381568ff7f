/*
 * Checks the 128-bit decimal conversions at their ends. Text round trips hold at the unsigned and
 * signed extremes. Parsing rejects signs, spaces, fractions, hex and values one past a limit.
 * Unsigned values saturate into the signed range.
 */
#include "chains/int128.h"

#include <gtest/gtest.h>

using namespace chains;

TEST(Int128, DecimalRoundTripAtTheLimits) {
    EXPECT_EQ(u128_to_string(0), "0");
    EXPECT_EQ(u128_to_string(U128_MAX), "340282366920938463463374607431768211455");
    EXPECT_EQ(i128_to_string(I128_MIN), "-170141183460469231731687303715884105728");
    EXPECT_EQ(i128_to_string(I128_MAX), "170141183460469231731687303715884105727");
    EXPECT_EQ(parse_i128("-170141183460469231731687303715884105728"), I128_MIN);
    EXPECT_EQ(parse_u128("340282366920938463463374607431768211455"), U128_MAX);
}

TEST(Int128, RejectsWhatIsNotAPlainNumber) {
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "1.0", "0x10", "340282366920938463463374607431768211456"})
        EXPECT_FALSE(parse_u128(bad).has_value()) << bad;
    EXPECT_FALSE(parse_i128("170141183460469231731687303715884105728").has_value());
    EXPECT_FALSE(parse_i128("-170141183460469231731687303715884105729").has_value());
}

// U128_MAX lies far above I128_MAX, so it clamps to I128_MAX, while values already in range pass
// through unchanged.
TEST(Int128, Saturation) {
    EXPECT_EQ(saturate_to_i128(U128_MAX), I128_MAX);
    EXPECT_EQ(saturate_to_i128(static_cast<u128>(I128_MAX)), I128_MAX);
    EXPECT_EQ(saturate_to_i128(42), static_cast<i128>(42));
}
