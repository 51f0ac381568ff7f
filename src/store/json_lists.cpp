/*
 * Reads a string array out of a JSON object without throwing: a wrong kind at any level gives an
 * empty or shorter list.
 */
#include "store/json_lists.h"

namespace store {

std::vector<std::string> json_string_list(const nlohmann::json& value, const std::string& key) {
    std::vector<std::string> out;
    if (!value.is_object()) return out;
    auto it = value.find(key);
    if (it == value.end() || !it->is_array()) return out;
    for (const auto& element : *it) {
        if (element.is_string()) out.push_back(element.get_ref<const std::string&>());
    }
    return out;
}

}  // namespace store
