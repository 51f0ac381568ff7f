/*
 * Fills a Settings from "settings.json", starting from a fresh install's values and replacing a
 * field only where the file holds a usable value, clamped into the ranges of settings.h. Saving
 * writes every field back under the same keys the loader reads, "auto" for auto_query included.
 */
#include "store/settings.h"

#include <algorithm>
#include <cstdint>

#include "base/json_member.h"
#include "store/json_file.h"
#include "store/lenient.h"

namespace store {

using nlohmann::json;
namespace L = lenient;

namespace {

// A non-negative integer count of minutes clamped into 5..1440; anything else the default.
std::uint32_t minutes_of(const json* v, std::uint32_t fallback) {
    auto n = L::uint64_of(v);
    if (!n) return fallback;
    // Clamped while still 64 bits wide, so a stored 5000000000 becomes 1440 instead of wrapping
    // when narrowed, and a stored 2 becomes 5.
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, MINUTES_MIN, MINUTES_MAX));
}

void read_flag(const json& obj, const char* key, bool& field) {
    if (auto b = L::bool_of(base::member(obj, key))) field = *b;
}

}  // namespace

Settings load_settings() {
    Settings s;
    auto value = read_json("settings.json");
    // A missing or unreadable file, or one whose top value is not an object, gives the default
    // settings unchanged.
    if (!value || !value->is_object()) return s;
    const json& obj = *value;
    // A stored 250000 reads as 100000, and a missing value as 30.
    s.dust_twd = std::clamp(L::number_of(base::member(obj, "dust_twd")).value_or(30.0), DUST_TWD_MIN, DUST_TWD_MAX);
    s.watch_last = L::int64_of(base::member(obj, "watch_last")).value_or(0);
    s.minutes = minutes_of(base::member(obj, "minutes"), 30);
    s.watch_minutes = minutes_of(base::member(obj, "watch_minutes"), 60);
    read_flag(obj, "auto", s.auto_query);
    read_flag(obj, "show_zero", s.show_zero);
    read_flag(obj, "dust_alert", s.dust_alert);
    read_flag(obj, "notify", s.notify);
    read_flag(obj, "tray", s.tray);
    read_flag(obj, "cold_alert", s.cold_alert);
    read_flag(obj, "scan", s.scan);
    return s;
}

WriteResult save_settings(const Settings& s) {
    json obj = {
        {"auto", s.auto_query},
        {"cold_alert", s.cold_alert},
        {"dust_alert", s.dust_alert},
        {"dust_twd", L::finite_or_null(s.dust_twd)},
        {"minutes", s.minutes},
        {"notify", s.notify},
        {"scan", s.scan},
        {"show_zero", s.show_zero},
        {"tray", s.tray},
        {"watch_last", s.watch_last},
        {"watch_minutes", s.watch_minutes},
    };
    return write_json("settings.json", obj);
}

}  // namespace store
