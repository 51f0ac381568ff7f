#include "app/state/typed_number.h"

#include <cmath>
#include <cstdio>

#include "base/utf8.h"

namespace app {

std::optional<double> whole_number(std::string_view text) {
    text = base::trim_unicode(text);
    double sign = 1;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = base::utf8_next(text, i);
        int digit = -1;
        if (c >= U'0' && c <= U'9') digit = static_cast<int>(c - U'0');
        else if (c >= U'０' && c <= U'９') digit = static_cast<int>(c - U'０');
        if (digit < 0) return std::nullopt;
        // Exact for every number in any range here; a longer one only has to stay out of range.
        value = value * 10 + digit;
    }
    return sign * value;
}

// std::round rounds halves away from zero, as the values' texts do.
std::string whole_number_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", std::round(value));
    return text;
}

std::string whole_range_text(WholeRange range) {
    return "可填 " + whole_number_text(range.min) + "～" + whole_number_text(range.max);
}

std::optional<std::string> whole_number_refusal(std::string_view text, WholeRange range) {
    const std::optional<double> number = whole_number(text);
    if (!number) return "只能填整數，" + whole_range_text(range);
    if (*number < range.min || *number > range.max) return "超出範圍，" + whole_range_text(range);
    return std::nullopt;
}

}  // namespace app
