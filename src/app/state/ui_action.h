// What a click in a view asks of the application: queued by the views during the UI pass and
// applied by the shell, in queue order, once everything is drawn. The variant index is the tag.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace app {

namespace act {
struct QueryNow {};                                        // 0
struct OpenImport {};                                      // 1
struct ExportAddressList {};                               // 2
struct ShareToPhone {};                                    // 3
struct DeleteAddress { std::size_t index = 0; };           // 4
struct BeginLabelEdit { std::size_t index = 0; };          // 5
struct CommitLabel {};                                     // 6
struct MoveAddressUp { std::size_t index = 0; };           // 7
struct DismissPoisonAlert {};                              // 8
struct AckColdAlarm {};                                    // 9
struct ToggleCold { std::size_t index = 0; };              // 10
struct MonthlyCsv {};                                      // 11
struct OpenChangeDetails { std::size_t event_index = 0; }; // 12
struct SaveSettings {};                                    // 13
struct NewGroup {};                                        // 14
struct BeginGroupRename { std::string name; };             // 15
struct CommitGroupRename {};                               // 16
struct DeleteGroup { std::string name; };                  // 17
struct ToggleWatchGroup { std::string name; };             // 18
struct MoveGroupUp { std::string name; };                  // 19
struct MoveAddressToGroup {                                // 20
    std::string group;
    std::size_t index = 0;
};
struct SaveGroups {};                                      // 21
}  // namespace act

using UiAction = std::variant<act::QueryNow, act::OpenImport, act::ExportAddressList, act::ShareToPhone,
                              act::DeleteAddress, act::BeginLabelEdit, act::CommitLabel, act::MoveAddressUp,
                              act::DismissPoisonAlert, act::AckColdAlarm, act::ToggleCold, act::MonthlyCsv,
                              act::OpenChangeDetails, act::SaveSettings, act::NewGroup, act::BeginGroupRename,
                              act::CommitGroupRename, act::DeleteGroup, act::ToggleWatchGroup, act::MoveGroupUp,
                              act::MoveAddressToGroup, act::SaveGroups>;

// The UI pass's queue: made empty for each pass, appended to by the views.
using Actions = std::vector<UiAction>;

}  // namespace app
