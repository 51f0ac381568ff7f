/*
 * Keeps the texts behind a shared pointer so that share() can lend them, and compacts them in
 * place when entries go.
 */
#include "app/state/own_texts.h"

#include <utility>

namespace app {

void OwnTexts::set(std::vector<std::string> texts) {
    own_ = std::make_shared<std::vector<std::string>>(std::move(texts));
}

void OwnTexts::take_out(const std::vector<std::size_t>& places) {
    if (places.empty()) return;
    std::vector<std::string>& own = *own_;
    std::size_t at = 0, next = 0;
    for (std::size_t j = 0; j < own.size(); ++j) {
        // Example: places {1, 3} on five texts keep texts 0, 2 and 4 at positions 0, 1 and 2.
        if (next < places.size() && places[next] == j) {
            ++next;
            continue;
        }
        if (at != j) own[at] = std::move(own[j]);
        ++at;
    }
    own.resize(at);
}

}  // namespace app
