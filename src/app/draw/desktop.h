// The desktop facilities behind links and file dialogs, in one replaceable table: widgets open
// links through it and the host services open dialogs through it; tests replace it with fakes
// that record calls.
#pragma once

#include <functional>
#include <string_view>

#include "platform/file_dialog.h"

namespace app {

struct HostFacilities {
    std::function<platform::DialogResult(const platform::FileDialogRequest&)> file_dialog;
    std::function<bool(std::string_view)> open_url;
};
HostFacilities real_host_facilities();
// Replaces the facilities (tests); returns the previous ones.
HostFacilities set_host_facilities(HostFacilities facilities);
// The facilities in force.
const HostFacilities& host_facilities();

// Opens an https:// page in the browser; anything else is ignored.
void shell_open(std::string_view target);

}  // namespace app
