// The program's one connection to the desktop's session bus, served by one thread of its own.
//
// The tray icon and the notifications talk to the desktop through it. Their work runs as tasks
// on the bus thread, the only thread that touches the connection; what the desktop asks of the
// program (a menu click, a click on a notification) arrives there too, and the handlers only set
// flags and wake the window. The thread starts on first use, is kept, and connects there, so
// that no caller ever waits on the bus; without a session bus each task queued during an
// attempt hears so through its own callback, and the next post tries again.
#pragma once

#include <functional>

namespace sdbus {
class IConnection;
}

namespace platform {

using BusTask = std::function<void(sdbus::IConnection&)>;

// Starts the bus thread now, if it is not there yet; it connects on its first task. Starting a
// thread costs the caller a little: the window's start, not a run's end, should pay it.
void prepare_session_bus();

// Queues the task for the bus thread and returns at once, starting the thread on first use; the
// thread connects first when it has no connection. When the bus cannot be reached, or the connection is lost before the
// task ran, the task is dropped and `unreachable` runs instead, exactly once: on the bus thread,
// or on the caller's when no thread can be started.
void post_to_session_bus(BusTask task, std::function<void()> unreachable = {});

// A request to the desktop whose answer is given once, on the bus thread: `work` gives it, and
// it is false when the bus cannot be reached or `work` throws before giving it.
using BusRequest = std::function<void(sdbus::IConnection&, const std::function<void(bool)>& answer)>;
void post_request(BusRequest work, std::function<void(bool)> answer);

// True on the bus thread (handlers and tasks run there).
bool on_session_bus_thread();

// Called on the bus thread when the connection is lost, before it is dropped: state bound to
// the connection must be let go of there. Registered once per facility.
void on_session_bus_lost(std::function<void()> hook);

// The answer of a request, given at most once: a task that fails after answering must not
// answer again.
std::function<void(bool)> answer_once(std::function<void(bool)> answer);

}  // namespace platform
