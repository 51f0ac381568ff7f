/*
 * Turns coin amounts, NT$ values and Unix seconds into text, and date-time text into Unix seconds.
 * Amounts are cut on their decimal digit string and then grouped by group_digits. Times pass
 * through a day count, with days_from_civil and civil_from_days as the two directions of one
 * Gregorian conversion whose years start on 1 March, so a leap day comes last. The only shared
 * state is the offset that local_utc_offset computes once through utc_offset_from.
 */
#include "chains/texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace chains {

// A comma goes before each digit that has a multiple of three digits left after it: for "1234567"
// (size 7) that is before index 1 and index 4, giving "1,234,567". The reservation is an upper
// bound on the commas added.
std::string group_digits(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

namespace {

std::optional<std::int64_t> parse_field(std::string_view s) {
    std::size_t i = 0;
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return std::nullopt;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');  // at most 4 digits: no overflow
    }
    return neg ? -v : v;
}

// Rounds toward minus infinity where C++ division truncates toward zero: floor_div(-1, 86400) is
// -1, not 0, so a time before the epoch falls on the previous day.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Counts days from the Unix epoch; 146097 is the number of days in a 400-year cycle. For year
// 1970, month 1, day 1: y is 1969, era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 −
// 719468 is 0.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    std::int64_t y = month < 3 ? year - 1 : year;
    std::int64_t era = floor_div(y, 400);
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month, day;
};

// The inverse of days_from_civil, moving January and February back into the following year: day 0
// gives year 1970, month 1, day 1.
Civil civil_from_days(std::int64_t days) {
    std::int64_t z = days + 719468;
    std::int64_t era = floor_div(z, 146097);
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {y, m, d};
}

std::string minute_text(std::int64_t year, int month, int day, int hour, int minute) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld-%02d-%02d %02d:%02d", static_cast<long long>(year), month, day, hour,
                  minute);
    return buf;
}

}  // namespace

std::string format_grouped_u128(base::u128 v) { return group_digits(base::u128_to_string(v)); }

std::string format_amount(base::i128 raw, std::uint32_t decimals) {
    base::u128 magnitude = raw < 0 ? static_cast<base::u128>(0) - static_cast<base::u128>(raw) : static_cast<base::u128>(raw);
    // Work on the digit string: 10^decimals overflows 128 bits above 38 decimals.
    std::string digits = base::u128_to_string(magnitude);
    std::string int_digits, frac;
    if (decimals == 0) {
        int_digits = digits;
    } else if (digits.size() > decimals) {
        // Raw 1234500 with 3 decimals: digits "1234500", cut at 4, integer part "1234", fraction
        // "500" trimmed to "5", text "1,234.5".
        std::size_t cut = digits.size() - decimals;
        int_digits = digits.substr(0, cut);
        frac = digits.substr(cut, 8);
    } else {
        int_digits = "0";
        // The leading zeros the fraction needs; from 8 on, no significant digit fits in 8 fraction
        // places. Raw 5 with 3 decimals gives "0.005"; with 10 decimals the text stays "0" and
        // becomes "<0.00000001".
        std::uint64_t pad = static_cast<std::uint64_t>(decimals) - digits.size();
        if (pad < 8) frac = std::string(pad, '0') + digits.substr(0, 8 - pad);
    }
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    std::string text = group_digits(int_digits);
    if (!frac.empty()) text += "." + frac;
    if (text == "0" && raw != 0) text = "<0.00000001";
    if (raw < 0) text.insert(0, "-");
    return text;
}

std::string format_twd(double x) {
    // Magnitudes below 1 keep two rounded decimals, so 0.999 reads "NT$1.00"; NaN fails this test
    // and goes on.
    if (std::fabs(x) < 1) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", x);
        return std::string("NT$") + buf;
    }
    double rounded = std::round(x);  // halves away from zero
    std::string sign = rounded < 0 ? "-" : "";
    double mag = std::fabs(rounded);
    base::u128 v = 0;
    // NaN prints as "NT$0"; magnitudes at or beyond the u128 range, infinity included, print as
    // its maximum.
    if (std::isnan(mag)) v = 0;
    else if (mag >= 340282366920938463463374607431768211455.0) v = base::U128_MAX;
    else v = static_cast<base::u128>(mag);
    return "NT$" + sign + format_grouped_u128(v);
}

std::optional<std::int64_t> parse_datetime_utc(std::string_view text) {
    if (text.size() < 16) return std::nullopt;
    // Fields are read at fixed positions and the separators are not examined; seconds count only
    // when a ':' follows the minutes.
    auto year = parse_field(text.substr(0, 4));
    auto month = parse_field(text.substr(5, 2));
    auto day = parse_field(text.substr(8, 2));
    auto hour = parse_field(text.substr(11, 2));
    auto minute = parse_field(text.substr(14, 2));
    if (!year || !month || !day || !hour || !minute) return std::nullopt;
    std::int64_t seconds = 0;
    if (text.size() >= 19 && text[16] == ':') {
        auto s = parse_field(text.substr(17, 2));
        if (!s) return std::nullopt;
        seconds = *s;
    }
    return days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + seconds;
}

std::int64_t utc_offset_from(const WallClock& wall, std::int64_t now_utc) {
    auto as_utc = parse_datetime_utc(minute_text(wall.year, wall.month, wall.day, wall.hour, wall.minute));
    if (!as_utc) return 28800;
    // The wall time read back as UTC, minus the true UTC, is the offset less the seconds the wall
    // clock drops; rounding to 900 s removes them: 28741 s is 31.93 quarters, so 32 × 900 = 28800.
    double quarters = std::round(static_cast<double>(*as_utc - now_utc) / 900.0);
    return static_cast<std::int64_t>(quarters) * 900;
}

std::int64_t local_utc_offset() {
    // A function-local static is initialised exactly once; concurrent first callers wait for it.
    static const std::int64_t offset = [] {
        // Sampled once per process, so a later change of zone or daylight saving is not picked up.
        std::time_t now = std::time(nullptr);
        std::int64_t now_utc = now < 0 ? 0 : static_cast<std::int64_t>(now);
        std::tm local{};
        if (localtime_r(&now, &local) == nullptr) return std::int64_t{28800};
        WallClock wall{static_cast<std::int64_t>(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min};
        return utc_offset_from(wall, now_utc);
    }();
    return offset;
}

std::string local_time_text(std::int64_t t) { return local_time_text_at(t, local_utc_offset()); }

std::string local_time_text_at(std::int64_t t, std::int64_t offset_seconds) {
    std::int64_t s = 0;
    if (__builtin_add_overflow(t, offset_seconds, &s)) s = offset_seconds > 0 ? INT64_MAX : INT64_MIN;
    // Any 64-bit time may arrive from a service; within the range the day arithmetic cannot overflow.
    s = std::clamp(s, EARLIEST_TEXT_TIME, LATEST_TEXT_TIME);
    std::int64_t days = floor_div(s, 86400);
    std::int64_t sod = s - days * 86400;
    Civil c = civil_from_days(days);
    return minute_text(c.year, c.month, c.day, static_cast<int>(sod / 3600), static_cast<int>(sod % 3600 / 60));
}

}  // namespace chains
