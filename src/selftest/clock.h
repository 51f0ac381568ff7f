// The system's local wall-clock time as the records write it.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace selftest {

// "year-MM-DD hh:mm" of the instant `t` by the system's local time rules; empty when the
// system cannot convert it.
inline std::string wall_clock_text(std::time_t t) {
    std::tm tm {};
    if (localtime_r(&t, &tm) == nullptr) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min);
    return buf;
}

}  // namespace selftest
