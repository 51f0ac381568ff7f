// The fixed pauses between the fetchers' requests. The sleep is a parameter so that tests can
// record the pauses instead of waiting them out.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace txscan {

using SleepFn = std::function<void(std::chrono::milliseconds)>;

inline void real_sleep(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

}  // namespace txscan
