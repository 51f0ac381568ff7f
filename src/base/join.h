// Texts in a row with a separator between them.
#pragma once

#include <string>
#include <string_view>

namespace base {

template <class Parts>
std::string join(const Parts& parts, std::string_view separator) {
    std::string out;
    bool first = true;
    for (const auto& part : parts) {
        if (!first) out += separator;
        out += part;
        first = false;
    }
    return out;
}

}  // namespace base
