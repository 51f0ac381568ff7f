// Address classifications kept between frames. The cards, their group totals and the overall
// total all classify the same addresses in every frame; the checksums (SHA-256, Keccak) are the
// dearest part of that. A text's class never changes, so an entry is right for as long as it is
// kept: the memo is emptied only to keep it from holding addresses that have left the list.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/text_map.h"
#include "chains/address.h"

namespace app {

class ClassMemo {
public:
    // The class of `addr`, classified on first sight. The reference stays valid until clear().
    const chains::AddressClass& classify(std::string_view addr);
    void clear() { classes_.clear(); }
    std::size_t size() const { return classes_.size(); }

private:
    base::TextMap<chains::AddressClass> classes_;
};

}  // namespace app
