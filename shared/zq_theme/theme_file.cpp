#include "zq_theme/theme_file.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "base/utf8.h"
#include "net/json_depth.h"
#include "store/json_file.h"
#include "sys/executable.h"
#include "zq_theme/palette.h"

namespace zq_theme {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim_ascii(std::string_view s) {
    while (!s.empty() && is_space(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && is_space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Escapes a key as JSON does (quote, backslash, control characters); other text stays UTF-8.
std::string json_key(const std::string& key) { return ojson(key).dump(-1, ' ', false, ojson::error_handler_t::replace); }

// A theme file holds a handful of small members; anything near this is not one.
constexpr std::size_t MAX_THEME_FILE_BYTES = std::size_t{1} << 20;

// One member of the file's object: its key, and its value as compact JSON text.
struct Member {
    std::string key;
    std::string value;
};

// The end of the JSON string that starts at `at` (the opening quote), just past its closing quote.
std::size_t string_end(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return text.size();
}

// The value starting at `at` as compact text (white space outside strings dropped), and where it
// ends. The text is known to be valid JSON.
std::size_t value_end(std::string_view text, std::size_t at, std::string& compact) {
    int depth = 0;
    std::size_t i = at;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t end = string_end(text, i);
            compact.append(text.substr(i, end - i));
            i = end;
            if (depth == 0) return i;
            continue;
        }
        if ((c == ',' || c == '}' || c == ']') && depth == 0) return i;
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        if (!is_space(static_cast<unsigned char>(c))) compact.push_back(c);
        ++i;
        if (depth == 0 && (c == '}' || c == ']')) return i;
    }
    return i;
}

// The members of the file's object in file order, a repeated key keeping its first place and its
// last value; none when the text is no JSON object. An empty (or all-blank) text is an empty
// object. Linear in the text: the file may be large or hostile.
std::optional<std::vector<Member>> parse_object(std::string_view text) {
    std::vector<Member> members;
    text = trim_ascii(text);
    if (text.empty()) return members;
    // A NUL byte would end the parser's input early, silently dropping what follows, and deep
    // nesting would overflow the parser's stack.
    if (text.find('\0') != std::string_view::npos || !net::json_nesting_within(text)) return std::nullopt;
    if (text.front() != '{' || !ojson::accept(text)) return std::nullopt;
    std::unordered_map<std::string, std::size_t> place;
    std::size_t i = 1;
    for (;;) {
        while (i < text.size() && is_space(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size() || text[i] != '"') break;  // the closing brace
        const std::size_t key_end = string_end(text, i);
        std::string key = ojson::parse(text.substr(i, key_end - i)).get<std::string>();
        i = key_end;
        while (i < text.size() && text[i] != ':') ++i;
        ++i;
        while (i < text.size() && is_space(static_cast<unsigned char>(text[i]))) ++i;
        std::string value;
        i = value_end(text, i, value);
        auto [it, fresh] = place.emplace(key, members.size());
        if (fresh) members.push_back({std::move(key), std::move(value)});
        else members[it->second].value = std::move(value);
        while (i < text.size() && text[i] != ',' && text[i] != '}') ++i;
        if (i >= text.size() || text[i] == '}') break;
        ++i;
    }
    return members;
}

// A member's value as a theme index: an integer that fits in 64 signed bits.
std::optional<std::int64_t> as_index(std::string_view value) {
    if (value.empty() || !(value.front() == '-' || (value.front() >= '0' && value.front() <= '9'))) return std::nullopt;
    if (value.find_first_of(".eE") != std::string_view::npos) return std::nullopt;
    const ojson v = ojson::parse(value, nullptr, false);
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> parse_theme_override(std::string_view text) {
    std::string_view s = base::trim_unicode(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        unsigned d = static_cast<unsigned>(c - '0');
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

std::optional<std::uint64_t> theme_env_override() {
    const char* v = std::getenv("ZQ_THEME");
    if (!v) return std::nullopt;
    return parse_theme_override(v);
}

std::optional<fs::path> theme_file_path() {
    if (const char* a = std::getenv("APPDATA")) return fs::path(a) / "TolvernUI" / "theme.json";
    fs::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = fs::path(h) / ".config";
    } else {
        return std::nullopt;
    }
    return base / "TolvernUI" / "theme.json";
}

std::string theme_key_from_file_name(std::string_view name) {
    std::string_view stem = name;
    auto dot = name.rfind('.');
    if (dot != std::string_view::npos && dot != 0 && name != "..") stem = name.substr(0, dot);
    // The key is text: bytes that are not UTF-8 become U+FFFD, as they are when the file is written.
    std::string s;
    for (std::size_t i = 0; i < stem.size();) base::utf8_append(s, base::utf8_next(stem, i));
    while (s.ends_with("(翡翠款)")) s.resize(s.size() - std::strlen("(翡翠款)"));
    while (s.ends_with("(珊瑚款)")) s.resize(s.size() - std::strlen("(珊瑚款)"));
    return s.empty() ? "app" : s;
}

std::string theme_app_key() {
    auto exe = sys::executable_path();
    if (!exe) return "app";
    std::string name = exe->filename().string();
    if (name.empty()) return "app";
    return theme_key_from_file_name(name);
}

ThemeEntries parse_theme_text(std::string_view text) {
    ThemeEntries out;
    auto members = parse_object(text);
    if (!members) return out;
    for (const Member& m : *members) {
        if (auto i = as_index(m.value)) out.emplace_back(m.key, *i);
    }
    return out;
}

ThemeEntries read_theme_file() {
    auto path = theme_file_path();
    if (!path) return {};
    store::FileRead read = store::read_regular_file(*path, MAX_THEME_FILE_BYTES);
    if (read.kind != store::FileRead::Kind::Read) return {};
    return parse_theme_text(read.bytes);
}

std::optional<std::string> save_theme_choice(const fs::path& path, const std::string& key, std::uint64_t index) {
    std::vector<Member> members;
    store::FileRead read = store::read_regular_file(path, MAX_THEME_FILE_BYTES);
    switch (read.kind) {
        case store::FileRead::Kind::Missing: break;
        case store::FileRead::Kind::Failed: return "讀不到主題設定檔，沒有覆寫";
        case store::FileRead::Kind::Read: {
            auto parsed = parse_object(read.bytes);
            if (!parsed) return "主題設定檔內容看不懂，沒有覆寫";
            members = std::move(*parsed);
        }
    }
    std::erase_if(members, [&](const Member& m) { return m.key == key; });
    members.push_back({key, std::to_string(std::min<std::uint64_t>(index, 3))});
    std::string out = "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i) out += ",\n";
        const std::string& v = members[i].value;
        auto index_value = as_index(v);
        out += " " + json_key(members[i].key) + ": " + (index_value ? std::to_string(*index_value) : v);
    }
    out += "\n}";
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return store::write_file_atomically(path, out).error;
}

void set_theme(std::uint64_t index) {
    current_theme.store(std::min<std::uint64_t>(index, 3), std::memory_order_relaxed);
    if (theme_env_override()) return;
    auto path = theme_file_path();
    if (!path) return;
    (void)save_theme_choice(*path, theme_app_key(), index);
}

std::uint64_t choose_startup_theme() {
    std::uint64_t v = 3;
    if (auto o = theme_env_override()) {
        v = *o;
    } else {
        std::string key = theme_app_key();
        for (const auto& [k, i] : read_theme_file()) {
            if (k == key) v = i < 0 ? 0 : static_cast<std::uint64_t>(i);
        }
    }
    v = std::min<std::uint64_t>(v, 3);
    current_theme.store(v, std::memory_order_relaxed);
    return v;
}

}  // namespace zq_theme
