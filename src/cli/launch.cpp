/*
 * Turns the argument vector into launch options, a window layout and a title. option_value and
 * has_flag match arguments exactly, and numeric values go through parse_tab or parse_decimal,
 * which refuse malformed text instead of reading part of it. Nothing is kept between calls.
 */
#include "cli/launch.h"

#include <cstdint>
#include <cstdlib>

#include "base/ascii.h"
#include "sys/executable.h"

namespace cli {

namespace {

// Optional sign, digits with an optional fraction, optional exponent; nothing else.
std::optional<double> parse_decimal(const std::string& s) {
    // The whole text is checked before strtod, so "360px" or " 360" is refused instead of read as
    // a prefix; ".5" passes because fraction digits count, while "." and "1e" do not.
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && base::is_ascii_digit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && base::is_ascii_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < n && base::is_ascii_digit(s[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    return std::strtod(s.c_str(), nullptr);
}

// The value after the first occurrence of `option`; none when absent or when it stands last.
std::optional<std::string> option_value(const Args& args, std::string_view option) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == option) {
            // The next argument is taken as it stands, even when it is another option: "--tab
            // --mobile" gives the value "--mobile".
            if (i + 1 < args.size()) return args[i + 1];
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool has_flag(const Args& args, std::string_view flag) {
    for (const auto& a : args)
        if (a == flag) return true;
    return false;
}

}  // namespace

std::size_t parse_tab(std::string_view v) {
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return 0;
    std::size_t out = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return 0;
        std::size_t d = static_cast<std::size_t>(c - '0');
        // Checked before multiplying, so a value past SIZE_MAX gives 0 instead of wrapping around.
        if (out > (SIZE_MAX - d) / 10) return 0;
        out = out * 10 + d;
    }
    return out;
}

app::LaunchOptions launch_options(const Args& args) {
    // Options missing from the command line leave those fields of LaunchOptions as constructed.
    app::LaunchOptions o;
    o.shot = option_value(args, "--shot");
    if (auto d = option_value(args, "--data")) o.data_dir = std::filesystem::path(*d);
    o.dialog = option_value(args, "--dialog");
    if (auto t = option_value(args, "--tab")) o.tab = parse_tab(*t);
    o.no_query = has_flag(args, "--noquery");
    return o;
}

WindowLayout window_layout(const Args& args) {
    WindowLayout l;
    if (!has_flag(args, "--mobile")) return l;
    l.layout = app::Layout::Phone;
    l.width = app::PHONE_WINDOW.width;
    l.height = app::PHONE_WINDOW.height;
    l.min_width = app::PHONE_MIN_WINDOW.width;
    l.min_height = app::PHONE_MIN_WINDOW.height;
    // "--size" is read only together with "--mobile" and is split at the first 'x'; each side
    // falls back on its own, so "400xabc" gives 400 × 740.
    if (auto v = option_value(args, "--size")) {
        auto x = v->find('x');
        if (x != std::string::npos) {
            if (auto w = parse_decimal(v->substr(0, x))) l.width = static_cast<float>(*w);
            if (auto h = parse_decimal(v->substr(x + 1))) l.height = static_cast<float>(*h);
        }
    }
    return l;
}

std::string window_title_for(const std::optional<std::filesystem::path>& exe) {
    std::string title = PRODUCT_TITLE;
    if (!exe) return title;
    auto date = sys::file_modified_local_date(*exe);
    if (!date) return title;
    // Month and day are not zero-padded: month 3 prints as "3".
    return title + "\u3000更新:" + std::to_string(date->year) + "-" + std::to_string(date->month) + "-" +
           std::to_string(date->day);
}

std::string window_title() { return window_title_for(sys::executable_path()); }

}  // namespace cli
