/*
 * Tests the text helpers: token amounts through format_amount and format_grouped_u128, NT$ values
 * through format_twd, parse_datetime_utc, and the local-time functions. The amount tests run a
 * table of edge cases, including 128-bit extremes and decimal counts past 38. They then compare
 * format_amount with a reference built on division by 10^decimals over pseudo-random values. The
 * time tests pin offsets through local_time_text_at and utc_offset_from, and one checks that
 * local_utc_offset gives every thread the same value.
 */
#include "chains/texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using namespace chains;

namespace {
// 10^n in the signed 128-bit type; the callers here use n of 18 and 30, where it fits.
base::i128 pow10(int n) {
    base::i128 v = 1;
    while (n-- > 0) v *= 10;
    return v;
}
}  // namespace

// format_amount shows raw / 10^dec with at most 8 decimals, cut rather than rounded, trailing
// zeros dropped and the whole part grouped by thousands. A nonzero value below 10^-8 shows as
// <0.00000001 after any minus sign. For example, 150000000 with 8 decimals is 1.5, and 1000000001
// with 9 decimals is 1.000000001, cut to 1.
TEST(FormatAmount, TableOfCases) {
    struct Case {
        base::i128 raw;
        std::uint32_t dec;
        const char* want;
    } cases[] = {
        {0, 8, "0"},
        {150000000, 8, "1.5"},
        {-150000000, 8, "-1.5"},
        {1234567800000000, 8, "12,345,678"},
        {100, 2, "1"},
        {5, 6, "0.000005"},
        {10, 0, "10"},
        {static_cast<base::i128>(123456789012345678ULL) * 1000 + 901, 18, "123.45678901"},  // cut, not rounded
        {1, 18, "<0.00000001"},
        {1, 9, "<0.00000001"},
        {-1, 18, "-<0.00000001"},
        {1000000001, 9, "1"},
        {1, 8, "0.00000001"},
        {-5, 0, "-5"},
        {0, 255, "0"},
        {pow10(18) * 2, 18, "2"},
        {pow10(30), 0, "1,000,000,000,000,000,000,000,000,000,000"},
        // The extremes of the signed range.
        {base::I128_MAX, 0, "170,141,183,460,469,231,731,687,303,715,884,105,727"},
        {base::I128_MIN, 0, "-170,141,183,460,469,231,731,687,303,715,884,105,728"},
        {base::I128_MAX, 18, "170,141,183,460,469,231,731.68730371"},
        {base::I128_MIN, 38, "-1.70141183"},
        // Beyond 38 decimals 10^decimals no longer fits in 128 bits: the digit string still works.
        {base::I128_MAX, 39, "0.17014118"},
        {base::I128_MAX, 40, "0.01701411"},
        {base::I128_MAX, 46, "0.00000001"},
        {base::I128_MAX, 47, "<0.00000001"},
        {base::I128_MIN, 255, "-<0.00000001"},
        {123, 255, "<0.00000001"},
        {123, std::numeric_limits<std::uint32_t>::max(), "<0.00000001"},
        {0, std::numeric_limits<std::uint32_t>::max(), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_amount(c.raw, c.dec), c.want) << base::i128_to_string(c.raw) << " / " << c.dec;
}

// Up to 38 decimals the digit-string work must agree with plain division by 10^decimals.
TEST(FormatAmount, AgreesWithDivisionUpTo38Decimals) {
    auto by_division = [](base::i128 raw, std::uint32_t dec) {
        // The magnitude is taken in unsigned arithmetic so negating I128_MIN does not overflow. p
        // itself overflows past 38 decimals, which is why this reference stops there.
        base::u128 mag = raw < 0 ? static_cast<base::u128>(0) - static_cast<base::u128>(raw) : static_cast<base::u128>(raw);
        base::u128 p = 1;
        for (std::uint32_t i = 0; i < dec; ++i) p *= 10;
        std::string frac;
        if (dec > 0) {
            frac = base::u128_to_string(mag % p);
            // Left-pads the remainder to dec digits before keeping the first 8, so 5 with 6
            // decimals becomes 000005.
            frac.insert(0, dec - frac.size(), '0');
            frac = frac.substr(0, 8);
            while (!frac.empty() && frac.back() == '0') frac.pop_back();
        }
        std::string text = format_grouped_u128(mag / p) + (frac.empty() ? "" : "." + frac);
        if (text == "0" && raw != 0) text = "<0.00000001";
        return raw < 0 ? "-" + text : text;
    };
    std::vector<base::i128> values = {0, 1, -1, 9, 10, 99999999, 100000000, base::I128_MAX, base::I128_MIN, base::I128_MIN + 1};
    // A 128-bit linear congruential step gives repeatable values, and shifting by i % 100 spreads
    // them from full width down to small magnitudes.
    base::u128 x = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 200; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        values.push_back(static_cast<base::i128>(x >> (i % 100)));
    }
    for (base::i128 v : values)
        for (std::uint32_t dec = 0; dec <= 38; ++dec)
            ASSERT_EQ(format_amount(v, dec), by_division(v, dec)) << base::i128_to_string(v) << " / " << dec;
}

TEST(FormatGrouped, Boundaries) {
    EXPECT_EQ(format_grouped_u128(0), "0");
    EXPECT_EQ(format_grouped_u128(999), "999");
    EXPECT_EQ(format_grouped_u128(1000), "1,000");
    EXPECT_EQ(format_grouped_u128(1234567), "1,234,567");
    EXPECT_EQ(format_grouped_u128(100000), "100,000");
    EXPECT_EQ(format_grouped_u128(base::U128_MAX), "340,282,366,920,938,463,463,374,607,431,768,211,455");
}

// Below 1 in magnitude, two decimals are shown, so 0.999 rounds to 1.00. From 1 up, the value is
// rounded to a whole number with halves away from zero: 2.5 gives 3 and -1234.5 gives -1,235. NaN
// shows as 0, and infinities clamp to the largest unsigned 128-bit value.
TEST(FormatTwd, TableOfCases) {
    struct Case {
        double x;
        const char* want;
    } cases[] = {
        {0, "NT$0.00"},        {0.5, "NT$0.50"},          {-0.5, "NT$-0.50"},        {0.999, "NT$1.00"},
        {1, "NT$1"},           {1234.5, "NT$1,235"},      {-1234.5, "NT$-1,235"},    {1000000, "NT$1,000,000"},
        {-1, "NT$-1"},         {2.5, "NT$3"},             {-47.2, "NT$-47"},         {999.49, "NT$999"},
        {1e20, "NT$100,000,000,000,000,000,000"},
        {std::nan(""), "NT$0"},
        {std::numeric_limits<double>::infinity(), "NT$340,282,366,920,938,463,463,374,607,431,768,211,455"},
        {-std::numeric_limits<double>::infinity(), "NT$-340,282,366,920,938,463,463,374,607,431,768,211,455"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_twd(c.x), c.want) << c.x;
}

// Fields sit at fixed byte positions: hour and minute follow the date, and seconds are read only
// when byte 16 is ':' and at least 19 bytes are present. Fractions, zones and full-width digits
// are not taken, and a '/' between date fields is accepted.
TEST(ParseDatetime, TableOfCases) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> want;
    } cases[] = {
        {"2024-01-02T03:04:05Z", 1704164645},
        {"2024-01-02 03:04", 1704164640},
        {"2024-01-02T03:04.5Z", 1704164640},  // byte 16 is not ':': no seconds
        {"2024/01/02T03:04:05Z", 1704164645},
        {"2024-01-02T03:04:05.123+08:00", 1704164645},  // fractions and zone ignored
        {"1970-01-01T00:00:00", 0},
        {"1969-12-31T23:59:59", -1},
        {"2000-02-29T12:00:00", 951825600},
        {"2024-01-02T03:04:", 1704164640},  // 17 bytes: seconds need 19
        {"2024-01-02T03:0", std::nullopt},  // 15 bytes
        {"2024-01-0xT03:04:05", std::nullopt},
        {"abcd-01-02T03:04:05", std::nullopt},
        {"2024-01-02T03:04:x5", std::nullopt},
        {"２０２４-01-02 03:04", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_datetime_utc(c.text), c.want) << c.text;
    // A sign is accepted in a field; fields are not range-checked.
    EXPECT_EQ(parse_datetime_utc("+024-01-02T03:04:05"), parse_datetime_utc("0024-01-02T03:04:05"));
    // Hour 25 is not rejected: it counts as 25 hours after midnight, 22 more than 03:04:05.
    EXPECT_EQ(*parse_datetime_utc("2024-01-02T25:04:05"), 1704164645 + 22 * 3600);
    // A sign with no digit after it fails the field.
    EXPECT_FALSE(parse_datetime_utc("2024-01-02T-:04:05").has_value());
}

TEST(LocalTime, TextWithGivenOffset) {
    // 1704164645 with an offset of 28800 seconds is 03:04:05 plus 8 hours, shown as 11:04 without
    // seconds.
    EXPECT_EQ(local_time_text_at(1704164645, 28800), "2024-01-02 11:04");
    EXPECT_EQ(local_time_text_at(0, 28800), "1970-01-01 08:00");
    EXPECT_EQ(local_time_text_at(-1, 0), "1969-12-31 23:59");
    EXPECT_EQ(local_time_text_at(951782400, 0), "2000-02-29 00:00");
    // Years are not zero-padded, so year 1 shows as a single digit.
    EXPECT_EQ(local_time_text_at(-62135596800, 0), "1-01-01 00:00");
}

// A time plus offset that would leave years 0 to 9999, or overflow 64 bits, shows as the first or
// last minute of that span instead of wrapping.
TEST(LocalTime, AnySixtyFourBitTimeShowsAsTheNearerEndOfTheYears0To9999) {
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    struct Case { std::int64_t t, offset; const char* want; };
    const Case cases[] = {
        {MAX, 28800, "9999-12-31 23:59"},
        {MAX - 1, 0, "9999-12-31 23:59"},
        {MIN, -12600, "0-01-01 00:00"},
        {MIN + 3600, 0, "0-01-01 00:00"},  // within a day of the lowest time
        {MIN, MIN, "0-01-01 00:00"},
        {253402300799, 0, "9999-12-31 23:59"},
        {253402300799, 3600, "9999-12-31 23:59"},
        {-62167219200, 0, "0-01-01 00:00"},
        {-62167219200, 86400, "0-01-02 00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(local_time_text_at(c.t, c.offset), c.want) << c.t << " " << c.offset;
}

// utc_offset_from returns the local wall clock at now minus UTC, in seconds. 11:04 against 03:04
// is 8 hours, or 28800, and 08:49 is 5:45 ahead, or 20700.
TEST(LocalTime, OffsetFromWallClock) {
    const std::int64_t now = 1704164645;  // 2024-01-02 03:04:05 UTC
    EXPECT_EQ(utc_offset_from({2024, 1, 2, 11, 4}, now), 28800);
    EXPECT_EQ(utc_offset_from({2024, 1, 2, 8, 49}, now), 20700);   // UTC+5:45
    EXPECT_EQ(utc_offset_from({2024, 1, 1, 23, 34}, now), -12600); // UTC-3:30
    EXPECT_EQ(utc_offset_from({2024, 1, 2, 3, 4}, now), 0);
    // A wall clock whose text cannot be read back falls back to UTC+8.
    EXPECT_EQ(utc_offset_from({-5, 1, 1, 0, 0}, now), 28800);
}

// Eight threads ask for the offset at once and must all see one value, a whole number of
// 900-second steps. local_time_text must equal local_time_text_at with that offset.
TEST(LocalTime, OffsetIsComputedOnceForAllThreads) {
    std::vector<std::int64_t> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            seen[i] = local_utc_offset();
            (void)local_time_text(0);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::int64_t>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0] % 900, 0);
    EXPECT_EQ(local_time_text(1704164645), local_time_text_at(1704164645, seen[0]));
}
