#include "app/state/own_texts.h"

#include <utility>

namespace app {

std::shared_ptr<const std::vector<std::string>> OwnTexts::share() {
    lent_->fetch_add(1, std::memory_order_relaxed);
    // The holder's last read comes before it gives the texts back, and that before a removal
    // that finds none held changes them.
    return std::shared_ptr<const std::vector<std::string>>(
        own_.get(), [own = own_, lent = lent_](const std::vector<std::string>*) {
            lent->fetch_sub(1, std::memory_order_release);
        });
}

void OwnTexts::set(std::vector<std::string> texts) { replace(std::make_shared<std::vector<std::string>>(std::move(texts))); }

void OwnTexts::replace(std::shared_ptr<std::vector<std::string>> own) {
    own_ = std::move(own);
    lent_ = std::make_shared<std::atomic<int>>(0);
}

void OwnTexts::take_out(const std::vector<std::size_t>& places) {
    if (places.empty()) return;
    // In place while no holder reads them; otherwise a copy without them.
    const bool held = lent_->load(std::memory_order_acquire) > 0;
    auto own = held ? std::make_shared<std::vector<std::string>>(*own_) : own_;
    std::size_t at = 0, next = 0;
    for (std::size_t j = 0; j < own->size(); ++j) {
        if (next < places.size() && places[next] == j) {
            ++next;
            continue;
        }
        if (at != j) (*own)[at] = std::move((*own)[j]);
        ++at;
    }
    own->resize(at);
    if (held) replace(std::move(own));
}

}  // namespace app
