// One request to the desktop portal (xdg-desktop-portal) over the session bus: the call returns
// at once with a request object, whose "Response" signal carries the user's answer later.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace platform {

using PortalOptions = std::map<std::string, sdbus::Variant>;

class PortalRequest {
public:
    // Connects to the session bus and listens where the portal will answer. Throws
    // sdbus::Error when there is no session bus.
    PortalRequest();
    PortalRequest(const PortalRequest&) = delete;
    PortalRequest& operator=(const PortalRequest&) = delete;

    // The "handle_token" option every portal call of this request must carry.
    const std::string& token() const { return token_; }

    // Makes the call on the portal object; `call` returns the request path the portal chose.
    // Throws sdbus::Error when the portal or the method does not exist.
    void start(const std::function<sdbus::ObjectPath(sdbus::IProxy& portal)>& call);

    // Waits for the answer until the deadline (none: as long as it takes). False when none
    // came or the connection failed.
    bool wait(std::optional<std::chrono::steady_clock::time_point> deadline);

    // 0 success, 1 cancelled by the user, 2 other failure.
    std::uint32_t response() const { return response_; }
    const PortalOptions& results() const { return results_; }

private:
    void listen(const std::string& path);

    std::unique_ptr<sdbus::IConnection> conn_;
    std::string token_;
    std::string handle_;
    std::unique_ptr<sdbus::IProxy> listener_;
    bool answered_ = false;
    std::uint32_t response_ = 2;
    PortalOptions results_;
};

}  // namespace platform
