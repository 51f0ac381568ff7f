/*
 * Runs one desktop portal request on its own session bus connection. The constructor predicts the
 * request path from the connection's unique name and a token, and it subscribes to Response there
 * before start() makes the call, so an early answer is not missed. start() moves the subscription
 * when the portal names another path. wait() drives this connection until the handler sets
 * answered_.
 */
#include "platform/portal_request.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace platform {

namespace {

std::uint64_t monotonic_usec() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

}  // namespace

PortalRequest::PortalRequest() : conn_(sdbus::createSessionBusConnection()) {
    std::string sender = conn_->getUniqueName();
    // The unique name ":1.42" becomes "1_42", which gives .../request/1_42/ambervane<pid>_<n>.
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    std::replace(sender.begin(), sender.end(), '.', '_');
    // Shared by every request in the process, so tokens stay distinct across threads.
    static std::atomic<unsigned> counter{0};
    token_ = "ambervane" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    handle_ = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token_;
    listen(handle_);
}

void PortalRequest::listen(const std::string& path) {
    // Replacing listener_ drops the earlier subscription.
    listener_ = sdbus::createProxy(*conn_, "org.freedesktop.portal.Desktop", path);
    listener_->uponSignal("Response")
        .onInterface("org.freedesktop.portal.Request")
        .call([this](std::uint32_t r, const PortalOptions& res) {
            response_ = r;
            results_ = res;
            answered_ = true;
        });
    listener_->finishRegistration();
}

void PortalRequest::start(const std::function<sdbus::ObjectPath(sdbus::IProxy& portal)>& call) {
    auto portal = sdbus::createProxy(*conn_, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop");
    sdbus::ObjectPath reply_path = call(*portal);
    // Older portals choose their own path; listen there instead.
    if (reply_path != handle_) listen(reply_path);
}

bool PortalRequest::wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
    try {
        while (!answered_) {
            while (!answered_ && conn_->processPendingRequest()) {
            }
            if (answered_) break;
            auto pd = conn_->getEventLoopPollData();
            int timeout_ms = -1;
            if (pd.timeout_usec != UINT64_MAX) {
                std::uint64_t now = monotonic_usec();
                // timeout_usec is an absolute monotonic time in microseconds. For example, 1500 µs
                // ahead gives a 1 ms poll, and a time already past gives 0.
                timeout_ms = pd.timeout_usec > now ? static_cast<int>((pd.timeout_usec - now) / 1000) : 0;
            }
            if (deadline) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline -
                                                                                  std::chrono::steady_clock::now());
                if (left.count() <= 0) return false;
                int cap = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
                // The poll waits for whichever comes first, the connection's own timeout or the
                // deadline; it waits without limit (-1) only when neither exists.
                timeout_ms = timeout_ms < 0 ? cap : std::min(timeout_ms, cap);
            }
            pollfd pfd{pd.fd, static_cast<short>(pd.events), 0};
            // A poll that times out or wakes just loops back to dispatch and recheck.
            if (::poll(&pfd, 1, timeout_ms) < 0 && errno != EINTR) return false;
        }
    } catch (const sdbus::Error&) {
        return false;
    }
    return true;
}

}  // namespace platform
