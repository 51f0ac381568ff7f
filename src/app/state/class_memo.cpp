/*
 * Caches each address text's class on first lookup, so later frames skip the checksum work.
 */
#include "app/state/class_memo.h"

namespace app {

const chains::AddressClass& ClassMemo::classify(std::string_view addr) {
    if (auto it = classes_.find(addr); it != classes_.end()) return it->second;
    return classes_.emplace(std::string(addr), chains::classify_address(addr)).first->second;
}

}  // namespace app
