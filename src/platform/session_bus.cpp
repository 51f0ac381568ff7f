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

#include "base/kept_thread.h"

namespace platform {

namespace {

// A task and what to run instead when it cannot reach the bus: exactly one of them runs.
struct Pending {
    BusTask task;
    std::function<void()> unreachable;
};

struct Bus {
    std::mutex mutex;
    base::KeptThread thread;
    std::deque<Pending> tasks;
    std::vector<std::function<void()>> lost_hooks;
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

// Without a connection (none could be made, or it was lost): whatever is still queued will not
// reach the bus. The next post tries to connect again.
void give_up() {
    Bus& b = bus();
    std::deque<Pending> left;
    {
        std::lock_guard lock(b.mutex);
        left.swap(b.tasks);
    }
    for (auto& pending : left) {
        if (!pending.unreachable) continue;
        try {
            pending.unreachable();
        } catch (...) {
        }
    }
}

// Sleeps until a task is queued.
void wait_for_tasks(Bus& b) {
    for (;;) {
        {
            std::lock_guard lock(b.mutex);
            if (!b.tasks.empty()) return;
        }
        pollfd fd{b.wake_fd, POLLIN, 0};
        if (::poll(&fd, 1, -1) > 0 && (fd.revents & POLLIN)) {
            std::uint64_t n = 0;
            (void)!::read(b.wake_fd, &n, sizeof n);
        }
    }
}

// Runs until the connection breaks: queued tasks, then whatever the bus delivered, then sleep
// until the bus or a new task calls.
void serve(std::unique_ptr<sdbus::IConnection> conn) {
    Bus& b = bus();
    try {
        for (;;) {
            std::deque<Pending> tasks;
            {
                std::lock_guard lock(b.mutex);
                tasks.swap(b.tasks);
            }
            for (auto& pending : tasks) {
                try {
                    pending.task(*conn);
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
    give_up();
}

// The bus thread, started by the first post and kept: connecting is a socket handshake, or a
// throw when there is no bus, and neither belongs on the thread that posted; nor does starting a
// thread at every post while there is no bus.
void bus_thread() {
    Bus& b = bus();
    for (;;) {
        wait_for_tasks(b);
        std::unique_ptr<sdbus::IConnection> conn;
        try {
            conn = sdbus::createSessionBusConnection();
        } catch (...) {
            give_up();  // no session bus: the next post tries again
            continue;
        }
        serve(std::move(conn));
    }
}

}  // namespace

void prepare_session_bus() {
    Bus& b = bus();
    std::lock_guard lock(b.mutex);
    if (b.wake_fd >= 0) (void)b.thread.start(bus_thread);
}

void post_to_session_bus(BusTask task, std::function<void()> unreachable) {
    Bus& b = bus();
    {
        std::lock_guard lock(b.mutex);
        if (b.wake_fd >= 0) {
            b.tasks.push_back({std::move(task), std::move(unreachable)});
            if (b.thread.start(bus_thread)) {
                wake(b);
                return;
            }
            // No thread to be had: the queue holds only this task, as nothing serves it.
            unreachable = std::move(b.tasks.back().unreachable);
            b.tasks.pop_back();
        }
    }
    if (unreachable) unreachable();
}

void post_request(BusRequest work, std::function<void(bool)> answer) {
    auto once = answer_once(std::move(answer));
    post_to_session_bus(
        [work = std::move(work), once](sdbus::IConnection& c) {
            try {
                work(c, once);
            } catch (...) {
                once(false);
                throw;
            }
        },
        [once] { once(false); });
}

bool on_session_bus_thread() {
    Bus& b = bus();
    std::lock_guard lock(b.mutex);
    return b.thread.started() && b.thread.id() == std::this_thread::get_id();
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
