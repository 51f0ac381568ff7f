/*
 * Thin lenient accessors for the fetchers. path walks nested objects, the typed readers defer to
 * the store's lenient conversions, and block_time filters times.
 */
#include "txscan/json_read.h"

#include "chains/texts.h"
#include "store/lenient.h"

namespace txscan::jr {

// An empty key list returns v itself. A step that is not an object, or a missing key, stops with
// nullptr.
const json* path(const json& v, std::initializer_list<const char*> keys) {
    const json* cur = &v;
    for (const char* k : keys) {
        if (!cur->is_object()) return nullptr;
        auto it = cur->find(k);
        if (it == cur->end()) return nullptr;
        cur = &*it;
    }
    return cur;
}

std::optional<std::string> text(const json* v) { return store::lenient::string_of(v); }

std::optional<std::int64_t> int64(const json* v) { return store::lenient::int64_of(v); }

std::int64_t block_time(std::optional<std::int64_t> secs) {
    // Zero, negative values, and anything later than chains::LATEST_TEXT_TIME give 0.
    return secs && *secs > 0 && *secs <= chains::LATEST_TEXT_TIME ? *secs : 0;
}

bool is_true(const json* v) { return v != nullptr && v->is_boolean() && v->get<bool>(); }
bool is_array(const json* v) { return v != nullptr && v->is_array(); }
bool is_object(const json* v) { return v != nullptr && v->is_object(); }

std::optional<base::u128> decimal_u128(std::string_view s) { return base::parse_u128(s); }

}  // namespace txscan::jr
