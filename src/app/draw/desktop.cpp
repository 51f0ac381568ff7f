/*
 * Holds the link and dialog functions in one process-wide table that starts with the platform's
 * own and can be swapped, returning the old one.
 */
#include "app/draw/desktop.h"

#include <utility>

#include "platform/browser.h"

namespace app {

namespace {

HostFacilities& facilities() {
    // Filled with the real functions on first use.
    static HostFacilities f = real_host_facilities();
    return f;
}

}  // namespace

HostFacilities real_host_facilities() {
    return {[](const platform::FileDialogRequest& r) { return platform::file_dialog(r); },
            [](std::string_view url) { return platform::open_url(url); }};
}

HostFacilities set_host_facilities(HostFacilities f) {
    HostFacilities previous = facilities();
    facilities() = std::move(f);
    return previous;
}

const HostFacilities& host_facilities() { return facilities(); }

void shell_open(std::string_view target) {
    // Targets the platform check rejects are dropped without notice.
    if (platform::is_openable_url(target)) facilities().open_url(target);
}

}  // namespace app
