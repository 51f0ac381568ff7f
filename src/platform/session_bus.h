// The program's one connection to the desktop's session bus, served by one thread of its own.
//
// The tray icon and the notifications talk to the desktop through it. Their work runs as tasks
// on the bus thread, the only thread that touches the connection; what the desktop asks of the
// program (a menu click, a click on a notification) arrives there too, and the handlers only set
// flags and wake the window. The thread starts on first use; without a session bus nothing
// starts and every call says so at once.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <optional>

namespace sdbus {
class IConnection;
}

namespace platform {

using BusTask = std::function<void(sdbus::IConnection&)>;

// Runs the task on the bus thread, connecting first when there is no connection yet. False
// when the session bus cannot be reached (the task is dropped).
bool post_to_session_bus(BusTask task);

// True on the bus thread (handlers and tasks run there).
bool on_session_bus_thread();

// Called on the bus thread when the connection is lost, before it is dropped: state bound to
// the connection must be let go of there. Registered once per facility.
void on_session_bus_lost(std::function<void()> hook);

// An answer that a bus task gives later to a waiting caller; the first answer counts.
template <typename T>
class BusAnswer {
public:
    void give(T value) {
        {
            std::lock_guard lock(mutex_);
            if (value_) return;
            value_ = std::move(value);
        }
        ready_.notify_all();
    }
    // The answer, or none when it did not come within `wait`.
    std::optional<T> wait_for(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, wait, [this] { return value_.has_value(); });
        return value_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<T> value_;
};

}  // namespace platform
