#include "app/state/launch_options.h"

#include <atomic>

namespace app {

namespace {
std::atomic<bool> g_phone_layout{false};
}  // namespace

bool phone_layout() { return g_phone_layout.load(std::memory_order_relaxed); }
void set_phone_layout(bool on) { g_phone_layout.store(on, std::memory_order_relaxed); }

}  // namespace app
