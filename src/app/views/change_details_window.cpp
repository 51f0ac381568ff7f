#include "app/views/change_details_window.h"

namespace app {

void change_details_window(bool phone, const ScreenRect& screen, const store::ChangeEvent& event, chains::Chain chain,
                           const TxFetchState& fetch, const std::vector<std::string>& own_addresses) {}

}  // namespace app
