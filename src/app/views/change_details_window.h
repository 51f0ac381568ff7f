// The body of the window "變動明細": the selected change, its explorer links and the address's
// recent transactions as the fetch left them. Changes no state.
#pragma once

#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/views/screen_rect.h"
#include "chains/chain.h"
#include "store/records.h"

namespace app {

void change_details_window(bool phone, const ScreenRect& screen, const store::ChangeEvent& event, chains::Chain chain,
                           const TxFetchState& fetch, const std::vector<std::string>& own_addresses);

}  // namespace app
