// Change events: "events.json".
#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/records.h"

namespace store {

std::vector<ChangeEvent> load_events();
std::optional<ChangeEvent> read_change_event(const nlohmann::json& element);
WriteResult save_events(const std::vector<ChangeEvent>& events);

}  // namespace store
