// The program's one connection to the desktop's session bus, served by one thread of its own.
//
// The tray icon and the notifications talk to the desktop through it. Their work runs as tasks
// on the bus thread, the only thread that touches the connection; what the desktop asks of the
// program (a menu click, a click on a notification) arrives there too, and the handlers only set
// flags and wake the window. The thread starts on first use; without a session bus nothing
// starts and every call says so at once.
#pragma once

#include <functional>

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

// The answer of a request, given at most once: a task that fails after answering must not
// answer again.
std::function<void(bool)> answer_once(std::function<void(bool)> answer);

}  // namespace platform
