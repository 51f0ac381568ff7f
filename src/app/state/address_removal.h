// Taking entries out of the address list together with what the program knows of their balances.
#pragma once

#include <cstddef>
#include <functional>

#include "app/state/app_state.h"

namespace app {

// Removes the entries `removed` picks, in one pass however many they are, with every snapshot key
// of their addresses and their failed balance queries; the count removed. Neither the entries
// nor the snapshot are saved: every caller saves them afterwards. The list's figures are told what
// went (ListFigures::entries_removing).
std::size_t remove_addresses(App& app, const std::function<bool(const store::AddressEntry&)>& removed);

// The same for entry `index` alone (the caller checks it is in range).
void remove_address_at(App& app, std::size_t index);

}  // namespace app
