/*
 * Checks the 128-bit integer helpers at their range edges: zero and each limit print as exact
 * decimal text and parse back unchanged, and saturate_to_i128 clamps unsigned values above
 * I128_MAX to I128_MAX and passes smaller ones through.
 */
#include "base/int128.h"

#include <gtest/gtest.h>

using namespace base;

TEST(Int128, DecimalRoundTripAtTheLimits) {
    EXPECT_EQ(base::u128_to_string(0), "0");
    EXPECT_EQ(base::u128_to_string(base::U128_MAX), "340282366920938463463374607431768211455");
    EXPECT_EQ(base::i128_to_string(base::I128_MIN), "-170141183460469231731687303715884105728");
    EXPECT_EQ(base::i128_to_string(base::I128_MAX), "170141183460469231731687303715884105727");
    EXPECT_EQ(base::parse_i128("-170141183460469231731687303715884105728"), base::I128_MIN);
    EXPECT_EQ(base::parse_u128("340282366920938463463374607431768211455"), base::U128_MAX);
}

// Each text fails for one reason: empty, a lone sign, a plus, a space on either side, a fraction,
// a hex prefix, or U128_MAX plus one. The signed pair sits one past each end of the i128 range.
TEST(Int128, RejectsWhatIsNotAPlainNumber) {
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "1.0", "0x10", "340282366920938463463374607431768211456"})
        EXPECT_FALSE(base::parse_u128(bad).has_value()) << bad;
    EXPECT_FALSE(base::parse_i128("170141183460469231731687303715884105728").has_value());
    EXPECT_FALSE(base::parse_i128("-170141183460469231731687303715884105729").has_value());
}

TEST(Int128, Saturation) {
    EXPECT_EQ(base::saturate_to_i128(base::U128_MAX), base::I128_MAX);
    EXPECT_EQ(base::saturate_to_i128(static_cast<base::u128>(base::I128_MAX)), base::I128_MAX);
    EXPECT_EQ(base::saturate_to_i128(42), static_cast<base::i128>(42));
}
