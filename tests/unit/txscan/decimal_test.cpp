/*
 * Checks the reading of decimal text into millionths: fractions past six places are cut rather
 * than rounded, minus signs are dropped, blanks around the number are allowed, and exponents, plus
 * signs, several points or values too large once scaled yield no number.
 */
#include <gtest/gtest.h>

#include "txscan/tron_xrp.h"

TEST(DecimalMicros, Cases) {
    struct Case {
        const char* text;
        std::optional<unsigned long long> micros;  // none: not a number
    } cases[] = {
        {"1.5", 1500000},
        {"0.0000019", 1},  // cut, not rounded
        {"0.0000001", 0},
        {"-2", 2000000},   // the sign is dropped
        {"--2", 2000000},
        {"12.", 12000000},
        {".25", 250000},
        {" 3 ", 3000000},
        {"0", 0},
        {"000.000", 0},
        {"12.5", 12500000},
        {"1e5", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"+1", std::nullopt},
        {"340282366920938463463374607431768211455", std::nullopt},  // too many digits once scaled
    };
    for (const auto& c : cases) {
        auto got = txscan::read_decimal_micros(c.text);
        ASSERT_EQ(got.has_value(), c.micros.has_value()) << c.text;
        if (got) {
            EXPECT_TRUE(*got == *c.micros) << c.text;
        }
        // parse_decimal_micros must return read_decimal_micros's value, or 0 where that gives
        // none; "abc" gives 0, and so does "0.0000001".
        EXPECT_TRUE(txscan::parse_decimal_micros(c.text) == c.micros.value_or(0)) << c.text;
    }
}
