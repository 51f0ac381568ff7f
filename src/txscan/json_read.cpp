#include "txscan/json_read.h"

#include <limits>

namespace txscan::jr {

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

std::optional<std::string> text(const json* v) {
    if (v == nullptr || !v->is_string()) return std::nullopt;
    return v->get_ref<const std::string&>();
}

std::optional<std::int64_t> int64(const json* v) {
    if (v == nullptr) return std::nullopt;
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return std::nullopt;
}

bool is_true(const json* v) { return v != nullptr && v->is_boolean() && v->get<bool>(); }
bool is_array(const json* v) { return v != nullptr && v->is_array(); }
bool is_object(const json* v) { return v != nullptr && v->is_object(); }

std::optional<chains::u128> decimal_u128(std::string_view s) { return chains::parse_u128(s); }

}  // namespace txscan::jr
