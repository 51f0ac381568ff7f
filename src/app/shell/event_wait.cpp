#include "app/shell/event_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

namespace app {

EventWait::EventWait() {
    if (glfwGetX11Display()) counter_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

EventWait::~EventWait() {
    if (counter_ >= 0) ::close(counter_);
}

void EventWait::wake() {
    if (counter_ < 0) {
        glfwPostEmptyEvent();
        return;
    }
    const std::uint64_t one = 1;
    // A full counter has a wake-up waiting already.
    [[maybe_unused]] const ssize_t written = ::write(counter_, &one, sizeof one);
}

void EventWait::wait(std::optional<double> seconds) {
    Display* display = glfwGetX11Display();
    if (counter_ < 0) {
        if (seconds) glfwWaitEventsTimeout(*seconds);
        else glfwWaitEvents();
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto until = seconds ? Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*seconds))
                               : Clock::time_point::max();
    // Events read off the connection already (while the last frame was drawn) wait in Xlib's
    // queue, which a sleep on the connection would not see: it is looked at before each sleep.
    while (XPending(display) == 0) {
        int wait_ms = -1;
        if (seconds) {
            const double left = std::chrono::duration<double, std::milli>(until - Clock::now()).count();
            if (left <= 0) break;
            wait_ms = static_cast<int>(std::ceil(left));
        }
        pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {counter_, POLLIN, 0}};
        const int ready = ::poll(watched, 2, wait_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (watched[1].revents & POLLIN)) break;
    }
    std::uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t taken = ::read(counter_, &wakes, sizeof wakes);
    glfwPollEvents();
}

}  // namespace app
