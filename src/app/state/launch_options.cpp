/*
 * Keeps the drawn layout process-wide in an atomic, which reads as Desktop until set_active_layout
 * stores another.
 */
#include "app/state/launch_options.h"

#include <atomic>

namespace app {

namespace {
std::atomic<Layout> g_layout{Layout::Desktop};
}  // namespace

// Relaxed order is enough because the layout is the only value passed, with no other data ordered
// against it.
Layout active_layout() { return g_layout.load(std::memory_order_relaxed); }
void set_active_layout(Layout layout) { g_layout.store(layout, std::memory_order_relaxed); }

}  // namespace app
