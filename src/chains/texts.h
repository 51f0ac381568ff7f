// Texts for people: raw coin amounts, NT$ values, thousands grouping, date-time parsing and
// local times to the minute. Pure functions apart from the once-only local UTC offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/int128.h"

namespace chains {

// Raw amount with the coin's decimals → "1,234.5", "<0.00000001", "-1.5"; at most 8 fraction
// digits, cut (not rounded). Any decimals value is safe (remote token data can say 255).
std::string format_amount(base::i128 raw, std::uint32_t decimals);
// "1,234,567".
std::string format_grouped_u128(base::u128 v);
// "1234567" → "1,234,567"; the digits have no sign and no leading zeros (or are "0").
std::string group_digits(std::string_view digits);
// "NT$0.50" below 1 in magnitude, else "NT$1,235" / "NT$-1,235".
std::string format_twd(double x);

// ISO 8601 date-time text read as UTC (fixed byte positions; fractions and zone ignored).
std::optional<std::int64_t> parse_datetime_utc(std::string_view text);

// Local wall-clock fields, as the operating system gives them.
struct WallClock {
    std::int64_t year = 1970;
    int month = 1, day = 1, hour = 0, minute = 0;
};
// The offset in seconds (a multiple of 900) of a wall clock read at `now_utc` (Unix seconds);
// 28800 when the wall-clock text cannot be read back.
std::int64_t utc_offset_from(const WallClock& wall, std::int64_t now_utc);

// The times the texts can show, in Unix seconds: 0000-01-01 00:00:00 to 9999-12-31 23:59:59 UTC.
inline constexpr std::int64_t EARLIEST_TEXT_TIME = -62167219200;
inline constexpr std::int64_t LATEST_TEXT_TIME = 253402300799;

// The process's local UTC offset in seconds: worked out once, at the first call from any thread.
std::int64_t local_utc_offset();
// "2024-01-02 11:04" in local time; a local time outside the range above is shown as the
// nearer end of it.
std::string local_time_text(std::int64_t t);
// The same with a given offset.
std::string local_time_text_at(std::int64_t t, std::int64_t offset_seconds);

}  // namespace chains
