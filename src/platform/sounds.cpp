#include "platform/sounds.h"

#include <canberra.h>

#include <mutex>

namespace platform {

namespace {

std::mutex mutex;
ca_context* context = nullptr;

}  // namespace

bool play_event_sound(const char* event_id) {
    std::lock_guard lock(mutex);
    if (!context) {
        if (ca_context_create(&context) != CA_SUCCESS) {
            context = nullptr;
            return false;
        }
        (void)ca_context_change_props(context, CA_PROP_APPLICATION_ID, "ambervane", nullptr);
    }
    return ca_context_play(context, 0, CA_PROP_EVENT_ID, event_id, CA_PROP_CANBERRA_CACHE_CONTROL, "volatile",
                           nullptr) == CA_SUCCESS;
}

}  // namespace platform
