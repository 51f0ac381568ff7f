#include "platform/session_bus.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <sdbus-c++/sdbus-c++.h>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct Bus {
    std::mutex mutex;
    bool running = false;
    std::deque<BusTask> tasks;
    std::vector<std::function<void()>> lost_hooks;
    std::thread::id thread;
    int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

// Never destroyed: the bus thread may still run while the process ends.
Bus& bus() {
    static Bus* b = new Bus;
    return *b;
}

void wake(Bus& b) {
    const std::uint64_t one = 1;
    if (b.wake_fd >= 0) (void)!::write(b.wake_fd, &one, sizeof one);
}

int poll_timeout_ms(std::uint64_t deadline_usec) {
    if (deadline_usec == UINT64_MAX) return -1;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t now = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
    if (deadline_usec <= now) return 0;
    return static_cast<int>(std::min<std::uint64_t>((deadline_usec - now + 999) / 1000, 60000));
}

// Runs until the connection breaks: queued tasks, then whatever the bus delivered, then sleep
// until the bus or a new task calls.
void serve(std::unique_ptr<sdbus::IConnection> conn) {
    Bus& b = bus();
    try {
        for (;;) {
            std::deque<BusTask> tasks;
            {
                std::lock_guard lock(b.mutex);
                tasks.swap(b.tasks);
            }
            for (auto& task : tasks) {
                try {
                    task(*conn);
                } catch (...) {
                    // One facility's failure (a service gone mid-call) must not stop the others.
                }
            }
            while (conn->processPendingRequest()) {
            }
            const auto pd = conn->getEventLoopPollData();
            pollfd fds[2] = {{pd.fd, pd.events, 0}, {b.wake_fd, POLLIN, 0}};
            if (::poll(fds, 2, poll_timeout_ms(pd.timeout_usec)) < 0 && errno != EINTR) break;
            if (fds[1].revents & POLLIN) {
                std::uint64_t n = 0;
                (void)!::read(b.wake_fd, &n, sizeof n);
            }
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                while (conn->processPendingRequest()) {
                }
                break;
            }
        }
    } catch (...) {
        // The bus went away (the session ended or its daemon stopped).
    }
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(b.mutex);
        hooks = b.lost_hooks;
    }
    for (auto& hook : hooks) {
        try {
            hook();
        } catch (...) {
        }
    }
    conn.reset();
    std::lock_guard lock(b.mutex);
    b.running = false;
    b.tasks.clear();
}

}  // namespace

bool post_to_session_bus(BusTask task) {
    Bus& b = bus();
    std::lock_guard lock(b.mutex);
    if (!b.running) {
        if (b.wake_fd < 0) return false;
        std::unique_ptr<sdbus::IConnection> conn;
        try {
            conn = sdbus::createSessionBusConnection();
        } catch (...) {
            return false;  // no session bus: fails at once; the next call tries again
        }
        try {
            std::thread t(serve, std::move(conn));
            b.thread = t.get_id();
            t.detach();
        } catch (...) {
            return false;
        }
        b.running = true;
    }
    b.tasks.push_back(std::move(task));
    wake(b);
    return true;
}

bool on_session_bus_thread() {
    Bus& b = bus();
    std::lock_guard lock(b.mutex);
    return b.running && b.thread == std::this_thread::get_id();
}

void on_session_bus_lost(std::function<void()> hook) {
    Bus& b = bus();
    std::lock_guard lock(b.mutex);
    b.lost_hooks.push_back(std::move(hook));
}

std::function<void(bool)> answer_once(std::function<void(bool)> answer) {
    auto once = std::make_shared<std::once_flag>();
    return [once, answer = std::move(answer)](bool ok) { std::call_once(*once, answer, ok); };
}

}  // namespace platform
