// The one lenient step into a JSON object that every reader of outside or stored JSON takes.
#pragma once

#include <nlohmann/json.hpp>

namespace base {

// The member of an object, or null when the value is no object or lacks the key.
inline const nlohmann::json* member(const nlohmann::json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

}  // namespace base
