// What a click in a view asks of the application: queued by the views during the UI pass and
// applied by the shell, in queue order, once everything is drawn. An action carries what it
// changes, so that the desktop and the phone queue the same one and its effects live in one place.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace app {

namespace act {
// A query run now, watch groups included.
struct QueryNow {};
// Opens the import window.
struct OpenImport {};
// Saves the address list as a text file.
struct ExportAddressList {};
// Shows the address list as QR pages for the phone.
struct ShareToPhone {};
// Removes the address at `index`, when it is the one armed for deletion.
struct DeleteAddress { std::size_t index = 0; };
// Opens the editor of an address's label: inline on the desktop, over the page on the phone.
struct BeginLabelEdit { std::size_t index = 0; };
// Stores what the desktop's inline label editor holds and closes it.
struct CommitLabel {};
// Stores `text`, trimmed, as the label of the address at `index`.
struct SetLabel {
    std::size_t index = 0;
    std::string text;
};
// Swaps the address with the one above it in its group.
struct MoveAddressUp { std::size_t index = 0; };
// Acknowledges the suspicious-transaction alert.
struct DismissPoisonAlert {};
// Acknowledges the cold-wallet outflow alarm.
struct AckColdAlarm {};
// Marks the address as a cold wallet, or no longer.
struct ToggleCold { std::size_t index = 0; };
// Saves the monthly statement as CSV.
struct MonthlyCsv {};
// Opens the details of a change, fetching the address's recent transactions.
struct OpenChangeDetails { std::size_t event_index = 0; };
// Saves the settings as they stand.
struct SaveSettings {};
// Turns the timed query on or off; the next timed run comes a whole interval later.
struct SetAutoQuery { bool on = false; };
// Adds a group with a fresh name and opens its name's editor.
struct NewGroup {};
// Opens the editor of a group's name: inline on the desktop, over the page on the phone.
struct BeginGroupRename { std::string name; };
// Renames the group as the desktop's inline name editor holds and closes it.
struct CommitGroupRename {};
// Renames the group `from` to `to`, trimmed; its addresses follow.
struct RenameGroup {
    std::string from;
    std::string to;
};
// Removes the group and its addresses.
struct DeleteGroup { std::string name; };
// Shows the group's cards, or only its header.
struct SetGroupCollapsed {
    std::string name;
    bool collapsed = false;
};
// Makes the group a watch group, or one of the user's own.
struct ToggleWatchGroup { std::string name; };
// Swaps the group with the one above it.
struct MoveGroupUp { std::string name; };
// Moves the address at `index` into `group`.
struct MoveAddressToGroup {
    std::string group;
    std::size_t index = 0;
};
// Saves the groups as they stand.
struct SaveGroups {};
}  // namespace act

using UiAction =
    std::variant<act::QueryNow, act::OpenImport, act::ExportAddressList, act::ShareToPhone, act::DeleteAddress,
                 act::BeginLabelEdit, act::CommitLabel, act::SetLabel, act::MoveAddressUp, act::DismissPoisonAlert,
                 act::AckColdAlarm, act::ToggleCold, act::MonthlyCsv, act::OpenChangeDetails, act::SaveSettings,
                 act::SetAutoQuery, act::NewGroup, act::BeginGroupRename, act::CommitGroupRename, act::RenameGroup,
                 act::DeleteGroup, act::SetGroupCollapsed, act::ToggleWatchGroup, act::MoveGroupUp,
                 act::MoveAddressToGroup, act::SaveGroups>;

// The UI pass's queue: made empty for each pass, appended to by the views.
using Actions = std::vector<UiAction>;

}  // namespace app
