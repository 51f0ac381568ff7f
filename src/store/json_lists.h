// Lenient list readers for JSON records.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace store {

// The text elements, in order, of the array under `key` when `value` is an object holding one;
// other elements are skipped. An empty list in every other case.
std::vector<std::string> json_string_list(const nlohmann::json& value, const std::string& key);

}  // namespace store
