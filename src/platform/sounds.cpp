#include "platform/sounds.h"

#include <canberra.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "base/kept_thread.h"

namespace platform {

namespace {

// Beeps are seconds apart; this many waiting means the sound server is slow to answer, and a
// pile of late beeps played back to back would say nothing the first ones did not.
constexpr std::size_t MOST_WAITING = 2;

struct Player {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> waiting;
    base::KeptThread thread;
};

// Never destroyed: the sound thread may still wait while the process ends.
Player& player() {
    static Player* p = new Player;
    return *p;
}

// The sound thread: the only one that touches the context.
void play_loop() {
    Player& p = player();
    ca_context* context = nullptr;
    for (;;) {
        std::string event_id;
        {
            std::unique_lock lock(p.mutex);
            p.wake.wait(lock, [&p] { return !p.waiting.empty(); });
            event_id = std::move(p.waiting.front());
            p.waiting.pop_front();
        }
        if (!context) {
            if (ca_context_create(&context) != CA_SUCCESS) {
                context = nullptr;  // tried again at the next beep
                continue;
            }
            (void)ca_context_change_props(context, CA_PROP_APPLICATION_ID, "ambervane", nullptr);
        }
        (void)ca_context_play(context, 0, CA_PROP_EVENT_ID, event_id.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL,
                              "volatile", nullptr);
    }
}

}  // namespace

void prepare_event_sounds() {
    Player& p = player();
    std::lock_guard lock(p.mutex);
    (void)p.thread.start(play_loop);
}

void play_event_sound(const char* event_id) {
    Player& p = player();
    std::lock_guard lock(p.mutex);
    if (p.waiting.size() >= MOST_WAITING) return;
    if (!p.thread.start(play_loop)) return;  // no thread to be had: this beep is silent, the next one tries again
    p.waiting.emplace_back(event_id);
    p.wake.notify_one();
}

}  // namespace platform
