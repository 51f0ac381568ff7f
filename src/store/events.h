// Change events: "events.json".
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/records.h"

namespace store {

// After a query run that produced new events only this many of the newest are kept.
inline constexpr std::size_t EVENTS_KEPT = 500;

std::vector<ChangeEvent> load_events();
std::optional<ChangeEvent> read_change_event(const nlohmann::json& element);
WriteResult save_events(const std::vector<ChangeEvent>& events);

}  // namespace store
