#include "zq_theme/theme_file.h"


#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "chains/utf8.h"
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

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Escapes a key as JSON does (quote, backslash, control characters); other text stays UTF-8.
std::string json_key(const std::string& key) { return ojson(key).dump(-1, ' ', false, ojson::error_handler_t::replace); }

enum class FileState { Missing, Read, Unreadable };

FileState read_file(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A path that cannot even be looked up (too long, a folder without access) is missing.
        std::error_code ec;
        return errno == ENOENT || !fs::exists(path, ec) ? FileState::Missing : FileState::Unreadable;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return FileState::Unreadable;
    out = ss.str();
    return FileState::Read;
}

// Parses the file's text as a JSON object; an empty (or all-blank) text counts as an empty object.
std::optional<ojson> parse_object(std::string_view text) {
    if (trim_ascii(text).empty()) return ojson::object();
    // A NUL byte would end the parser's input early, silently dropping what follows, and deep
    // nesting would overflow the stack when the ordered object copies its members.
    if (text.find('\0') != std::string_view::npos || !net::json_nesting_within(text)) return std::nullopt;
    try {
        ojson j = ojson::parse(text.begin(), text.end());
        if (j.is_object()) return j;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<std::int64_t> as_index(const ojson& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

std::string value_text(const ojson& v) {
    if (auto i = as_index(v)) return std::to_string(*i);
    return v.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

}  // namespace

std::optional<std::uint64_t> parse_theme_override(std::string_view text) {
    std::string_view s = chains::trim_unicode(text);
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
    for (std::size_t i = 0; i < stem.size();) chains::utf8_append(s, chains::utf8_next(stem, i));
    while (ends_with(s, "(翡翠款)")) s.resize(s.size() - std::strlen("(翡翠款)"));
    while (ends_with(s, "(珊瑚款)")) s.resize(s.size() - std::strlen("(珊瑚款)"));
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
    auto obj = parse_object(text);
    if (!obj) return out;
    for (auto it = obj->begin(); it != obj->end(); ++it) {
        if (auto i = as_index(it.value())) out.emplace_back(it.key(), *i);
    }
    return out;
}

ThemeEntries read_theme_file() {
    auto path = theme_file_path();
    if (!path) return {};
    std::string text;
    if (read_file(*path, text) != FileState::Read) return {};
    return parse_theme_text(text);
}

std::optional<std::string> save_theme_choice(const fs::path& path, const std::string& key, std::uint64_t index) {
    std::string text;
    ojson obj = ojson::object();
    switch (read_file(path, text)) {
        case FileState::Missing: break;
        case FileState::Unreadable: return "讀不到主題設定檔，沒有覆寫";
        case FileState::Read: {
            auto parsed = parse_object(text);
            if (!parsed) return "主題設定檔內容看不懂，沒有覆寫";
            obj = std::move(*parsed);
        }
    }
    std::vector<std::pair<std::string, std::string>> members;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (it.key() != key) members.emplace_back(it.key(), value_text(it.value()));
    }
    members.emplace_back(key, std::to_string(std::min<std::uint64_t>(index, 3)));
    std::string out = "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i) out += ",\n";
        out += " " + json_key(members[i].first) + ": " + members[i].second;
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
