#include "store/json_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/write_all.h"
#include "base/utf8.h"
#include "net/json_depth.h"
#include "store/data_dir.h"

namespace store {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

std::string os_error(int err) { return std::system_category().message(err); }

// Record files that cannot be read are never saved over; files put aside are named. Each text is
// ready for the status line. The refresh worker reads and writes "txseen.json", hence the lock.
struct RecordTroubles {
    std::mutex mutex;
    std::map<std::string, std::string> not_saved;  // file name -> why it is left alone
    std::vector<RecordFileNotice> notices;         // in the order they arose
    std::map<std::string, int> injected;           // tests' read errors
};

RecordTroubles& troubles() {
    static RecordTroubles t;
    return t;
}

void note_trouble(const std::string& name, std::string text, bool block_saves) {
    RecordTroubles& t = troubles();
    std::lock_guard lock(t.mutex);
    if (block_saves) t.not_saved.emplace(name, text);
    if (std::none_of(t.notices.begin(), t.notices.end(), [&](const RecordFileNotice& n) { return n.text == text; }))
        t.notices.push_back({std::move(text), block_saves});
}

// Why the file must not be saved over, or none. A file that has gone since (the user moved it
// away) no longer holds anything a save could destroy.
std::optional<std::string> save_refused(const std::string& name, const fs::path& path) {
    RecordTroubles& t = troubles();
    std::lock_guard lock(t.mutex);
    auto it = t.not_saved.find(name);
    if (it == t.not_saved.end()) return std::nullopt;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
        std::erase_if(t.notices, [&](const RecordFileNotice& n) { return n.text == it->second; });
        t.not_saved.erase(it);
        return std::nullopt;
    }
    return it->second;
}

// Renames without replacing anything; false when the new name is taken or the rename failed.
bool rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails on a taken name as well.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// A name no other process, and no other save of this process, uses at the same time, so two
// running copies never write into each other's temporary file.
std::string temp_name(const std::string& name) {
    static std::atomic<unsigned long> counter{0};
    return name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

// Digits as std::to_string writes a positive number: no sign, no leading zero.
std::optional<std::uint64_t> positive_decimal(std::string_view s) {
    if (s.empty() || s.front() == '0' || s.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// The process id in a file name that temp_name made, or none for any other name.
std::optional<pid_t> temp_file_pid(std::string_view file) {
    constexpr std::string_view tail = ".tmp";
    if (file.size() <= tail.size() || file.substr(file.size() - tail.size()) != tail) return std::nullopt;
    file.remove_suffix(tail.size());
    auto dash = file.rfind('-');
    if (dash == std::string_view::npos || !positive_decimal(file.substr(dash + 1))) return std::nullopt;
    file = file.substr(0, dash);
    auto dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    auto pid = positive_decimal(file.substr(dot + 1));
    if (!pid || *pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

// The save failure of one file, naming it: several saves may fail at once (a read-only folder),
// and the user must see which.
std::string save_failed(const fs::path& file, const std::string& why) {
    return "存檔失敗（" + file.filename().string() + "）：" + why;
}

// The file a save replaces: the path itself, or for a symbolic link the end of its chain of
// links. That end need not exist yet: a link to a missing file is written through all the same.
std::optional<fs::path> save_target(const fs::path& given, int& err) {
    fs::path path = given;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) {
            err = ec.value();
            return std::nullopt;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    err = ELOOP;
    return std::nullopt;
}

void sync_folder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some file systems cannot sync a folder; the rename has happened either way
    ::close(fd);
}

// A regular file read a chunk at a time, within a bound, never waiting (see read_regular_file).
class ChunkedFile {
public:
    ChunkedFile(const fs::path& path, std::size_t max_bytes) : max_(max_bytes) {
        // Never waits on open: a FIFO in a file's place would otherwise block until a writer comes.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd_ < 0) {
            // Only a file that is not there is absent; anything else is a file we could not read.
            if (errno != ENOENT) fail(os_error(errno));
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) fail(os_error(errno));
        else if (!S_ISREG(st.st_mode)) fail("不是一般檔案");
        else if (static_cast<std::uint64_t>(st.st_size) > max_) fail(too_big());
        else {
            kind_ = FileRead::Kind::Read;
            size_ = static_cast<std::size_t>(st.st_size);
        }
    }
    ~ChunkedFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ChunkedFile(ChunkedFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), max_(other.max_), size_(other.size_), total_(other.total_),
          kind_(other.kind_), why_(std::move(other.why_)) {}
    ChunkedFile(const ChunkedFile&) = delete;
    ChunkedFile& operator=(const ChunkedFile&) = delete;

    // Missing, Failed (why() says why), or Read while it can be read on.
    FileRead::Kind kind() const { return kind_; }
    const std::string& why() const { return why_; }
    // The size the file had when it was opened.
    std::size_t size() const { return size_; }
    // The next bytes into `buf`: how many, 0 at the end or once it failed.
    std::size_t next(char* buf, std::size_t room) {
        while (kind_ == FileRead::Kind::Read) {
            ssize_t n = ::read(fd_, buf, room);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail(os_error(errno));
            else if (n == 0) return 0;
            // The file may grow while it is read.
            else if ((total_ += static_cast<std::size_t>(n)) > max_) fail(too_big());
            else return static_cast<std::size_t>(n);
        }
        return 0;
    }

private:
    std::string too_big() const { return "檔案太大（超過 " + std::to_string(max_ >> 20) + " MB）"; }
    void fail(std::string why) {
        kind_ = FileRead::Kind::Failed;
        why_ = std::move(why);
    }

    int fd_ = -1;
    std::size_t max_, size_ = 0, total_ = 0;
    FileRead::Kind kind_ = FileRead::Kind::Missing;
    std::string why_;
};

}  // namespace

FileRead read_regular_file(const fs::path& path, std::size_t max_bytes) {
    ChunkedFile file(path, max_bytes);
    FileRead out{file.kind(), {}, file.why()};
    if (out.kind != FileRead::Kind::Read) return out;
    out.bytes.reserve(file.size());
    char buf[1 << 16];
    while (std::size_t n = file.next(buf, sizeof buf)) out.bytes.append(buf, n);
    if (file.kind() == FileRead::Kind::Failed) return {FileRead::Kind::Failed, {}, file.why()};
    return out;
}

namespace {

int injected_error(const std::string& name) {
    RecordTroubles& t = troubles();
    std::lock_guard lock(t.mutex);
    auto it = t.injected.find(name);
    return it == t.injected.end() ? 0 : it->second;
}

}  // namespace

void inject_read_error(const std::string& name, int err) {
    RecordTroubles& t = troubles();
    std::lock_guard lock(t.mutex);
    if (err == 0) t.injected.erase(name);
    else t.injected[name] = err;
}

namespace {

using AccessHook = std::function<void(const std::string&, RecordAccess)>;
std::mutex access_hook_mutex;
std::shared_ptr<const AccessHook> access_hook;

void note_access(const std::string& name, RecordAccess access) {
    std::shared_ptr<const AccessHook> hook;
    {
        std::lock_guard lock(access_hook_mutex);
        hook = access_hook;
    }
    if (hook) (*hook)(name, access);
}

}  // namespace

void set_record_access_hook(AccessHook hook) {
    std::lock_guard lock(access_hook_mutex);
    access_hook = hook ? std::make_shared<const AccessHook>(std::move(hook)) : nullptr;
}

namespace {

// A record file that is there but could not be read is left alone for the rest of the run.
void note_not_read(const std::string& name, const std::string& why) {
    note_trouble(name, "讀不到 " + name + "（" + why + "），這次不會存這個檔，以免蓋掉原本的內容", true);
}

}  // namespace

std::optional<std::string> read_file_text(const std::string& name) {
    note_access(name, RecordAccess::Read);
    FileRead read;
    if (int err = injected_error(name)) read = {FileRead::Kind::Failed, {}, os_error(err)};
    else read = read_regular_file(data_dir() / name, MAX_RECORD_FILE_BYTES);
    if (read.kind == FileRead::Kind::Failed) {
        note_not_read(name, read.why);
        return std::nullopt;
    }
    if (read.kind == FileRead::Kind::Missing) return std::nullopt;
    std::size_t skip = 0;
    while (read.bytes.compare(skip, BOM.size(), BOM) == 0) skip += BOM.size();
    read.bytes.erase(0, skip);
    return std::move(read.bytes);
}

void keep_unreadable(const std::string& name) {
    // Keep the damaged file for the user instead of letting the next save overwrite it, and never
    // in place of one kept earlier.
    const fs::path path = data_dir() / name;
    for (int n = 1; n <= 99; ++n) {
        std::string aside = name + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n));
        if (rename_no_replace(path, path.parent_path() / aside)) {
            note_trouble(name, name + " 的內容看不懂，已改名為 " + aside + " 留著", false);
            return;
        }
        if (errno != EEXIST) break;
    }
    note_trouble(name, name + " 的內容看不懂，也沒辦法改名留著，這次不會存這個檔，以免蓋掉它", true);
}

std::vector<RecordFileNotice> record_file_notices() {
    RecordTroubles& t = troubles();
    std::lock_guard lock(t.mutex);
    return t.notices;
}

void forget_record_file_troubles() {
    RecordTroubles& t = troubles();
    std::lock_guard lock(t.mutex);
    t.not_saved.clear();
    t.notices.clear();
}

std::optional<json> read_json(const std::string& name) {
    auto text = read_file_text(name);
    if (!text) return std::nullopt;
    auto value = parse_json_text(*text);
    if (!value) keep_unreadable(name);
    return value;
}

namespace {

// Parse events of a whole document, turned into its top-level members one at a time; a member
// that is itself an array or object is built whole before it is handed on.
class MemberReader {
public:
    MemberReader(bool object, const std::function<void(std::string&&, json&&)>& take) : object_(object), take_(take) {}
    bool other_value() const { return !wanted_; }
    // What the taker threw: it stops the parse and is thrown again to the reader's caller.
    std::exception_ptr taker_threw;

    bool null() { return value(json(nullptr)); }
    bool boolean(bool v) { return value(json(v)); }
    bool number_integer(json::number_integer_t v) { return value(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return value(json(v)); }
    bool number_float(json::number_float_t v, const std::string&) { return value(json(v)); }
    bool string(std::string& v) { return value(json(std::move(v))); }
    bool binary(json::binary_t& v) { return value(json(std::move(v))); }
    // Whether the parse stopped at an array or object nested deeper than net::MAX_JSON_DEPTH.
    bool too_deep() const { return too_deep_; }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& k) {
        (depth_ == 1 ? key_ : inner_key_) = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Places a value inside the member being built; the caller knows one is.
    json& place(json&& v) {
        json& into = *building_.back();
        if (into.is_array()) {
            into.push_back(std::move(v));
            return into.back();
        }
        json& slot = into[inner_key_];
        slot = std::move(v);
        return slot;
    }
    bool value(json&& v) {
        if (!wanted_ || depth_ == 0) return true;  // a top-level scalar or another kind: only checked
        if (depth_ == 1) return hand_on(std::move(v));
        place(std::move(v));
        return true;
    }
    bool open(json&& empty) {
        if (depth_ >= net::MAX_JSON_DEPTH) {
            too_deep_ = true;
            return false;
        }
        if (depth_ == 0) {
            wanted_ = empty.is_object() == object_;
        } else if (wanted_) {
            if (depth_ == 1) {
                member_ = std::move(empty);
                building_.assign(1, &member_);
            } else {
                building_.push_back(&place(std::move(empty)));
            }
        }
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        if (!wanted_ || depth_ == 0) return true;
        building_.pop_back();
        if (depth_ == 1) return hand_on(std::move(member_));
        return true;
    }
    bool hand_on(json&& v) {
        try {
            take_(std::move(key_), std::move(v));
            return true;
        } catch (...) {
            taker_threw = std::current_exception();
            return false;
        }
    }

    bool object_;
    const std::function<void(std::string&&, json&&)>& take_;
    bool wanted_ = false;
    bool too_deep_ = false;
    int depth_ = 0;
    std::string key_, inner_key_;
    json member_;
    std::vector<json*> building_;
};

// The bytes of a record file for the parser, a chunk at a time, leading byte-order marks left
// out. A NUL byte ends them (the parser would take it for the end anyway); valid JSON never
// holds one, so the file is then not read.
class ChunkSource {
public:
    explicit ChunkSource(ChunkedFile& file) : file_(file), buf_(new char[CHUNK]) {
        while (fill(BOM.size()) && std::string_view(at_, BOM.size()) == BOM) at_ += BOM.size();
    }
    bool nul_seen() const { return nul_; }
    // The bytes read and not yet taken: from at() up to end(), none at the end of the file.
    const char* at() const { return at_; }
    const char* end() const { return end_; }
    // Takes the bytes up to `to` (at most end()); false when none are left after them.
    bool take_to(const char* to) {
        at_ = to;
        return fill(1);
    }

    // An input iterator over the bytes; the default one is the end.
    class Iter {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        Iter() = default;
        explicit Iter(ChunkSource* source) : source_(source) {}
        const char& operator*() const { return *source_->at_; }
        Iter& operator++() {
            if (++source_->at_ == source_->end_) source_->fill(1);
            return *this;
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.at_end() == b.at_end(); }

    private:
        bool at_end() const { return !source_ || source_->at_ == source_->end_; }
        ChunkSource* source_ = nullptr;
    };

private:
    static constexpr std::size_t CHUNK = std::size_t{1} << 16;

    // At least `want` bytes ahead where the file has them; false when it has not.
    bool fill(std::size_t want) {
        std::size_t have = static_cast<std::size_t>(end_ - at_);
        if (have >= want) return true;
        // Before the first read there is nothing to keep, and no buffer position to keep it from.
        if (have != 0) std::memmove(buf_.get(), at_, have);
        at_ = buf_.get();
        end_ = at_ + have;
        while (have < want && !done_) {
            const std::size_t n = file_.next(buf_.get() + have, CHUNK - have);
            if (n == 0) {
                done_ = true;
                break;
            }
            if (const void* nul = std::memchr(buf_.get() + have, '\0', n)) {
                nul_ = done_ = true;
                have = static_cast<std::size_t>(static_cast<const char*>(nul) - buf_.get());
            } else {
                have += n;
            }
            end_ = at_ + have;
        }
        return have >= want;
    }

    ChunkedFile& file_;
    std::unique_ptr<char[]> buf_;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    bool done_ = false, nul_ = false;
};

// The members of an object whose members are all strings without escapes, control characters or
// bytes outside ASCII, with JSON's blanks between: each is handed to `take` as it is read. False
// at anything else (the file may be of another shape, or not JSON at all), and at a NUL byte.
bool read_plain_text_members(ChunkSource& in, const std::function<void(std::string_view, std::string_view)>& take) {
    auto blanks = [&in] {
        for (;;) {
            const char* p = in.at();
            while (p < in.end() && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
            if (p < in.end()) return in.take_to(p);
            if (!in.take_to(p)) return false;
        }
    };
    auto next_is = [&in](char c) { return in.at() < in.end() && *in.at() == c; };
    // A string, its opening quote next.
    auto string = [&in](std::string& out) {
        out.clear();
        if (!in.take_to(in.at() + 1)) return false;
        for (;;) {
            const char* p = in.at();
            while (p < in.end() && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20 &&
                   static_cast<unsigned char>(*p) < 0x80)
                ++p;
            out.append(in.at(), p);
            if (p < in.end()) {
                if (*p != '"') return false;
                in.take_to(p + 1);
                return true;
            }
            if (!in.take_to(p)) return false;
        }
    };
    std::string key, text;
    if (!blanks() || !next_is('{') || !in.take_to(in.at() + 1) || !blanks()) return false;
    if (next_is('}')) {
        in.take_to(in.at() + 1);
    } else {
        for (;;) {
            if (!next_is('"') || !string(key) || !blanks() || !next_is(':') || !in.take_to(in.at() + 1) || !blanks() ||
                !next_is('"') || !string(text))
                return false;
            take(key, text);
            if (!blanks()) return false;
            if (next_is('}')) break;
            if (!next_is(',') || !in.take_to(in.at() + 1) || !blanks()) return false;
        }
        in.take_to(in.at() + 1);
    }
    // Nothing but blanks may follow.
    return !blanks() && !in.nul_seen();
}

// read_json_members once the file is open.
MembersRead read_members(const std::string& name, ChunkedFile& file, bool object,
                         const std::function<void(std::string&& key, json&& value)>& take) {
    MemberReader reader(object, take);
    bool parsed = false;
    if (file.kind() == FileRead::Kind::Read) {
        ChunkSource source(file);
        try {
            parsed = json::sax_parse(ChunkSource::Iter(&source), ChunkSource::Iter(), &reader, json::input_format_t::json,
                                     /*strict=*/true);
        } catch (...) {
            parsed = false;
        }
        // The same refusals as parse_json_text.
        parsed = parsed && !source.nul_seen() && !reader.too_deep();
    }
    if (reader.taker_threw) std::rethrow_exception(reader.taker_threw);
    if (file.kind() == FileRead::Kind::Failed) {
        note_not_read(name, file.why());
        return MembersRead::None;
    }
    if (!parsed) {
        keep_unreadable(name);
        return MembersRead::None;
    }
    return reader.other_value() ? MembersRead::OtherValue : MembersRead::Read;
}

// The file opened as a record file is, or none when it is missing or cannot be read (noted).
std::optional<ChunkedFile> open_record_file(const std::string& name) {
    // Read as read_file_text reads, but a chunk at a time: the text of a long list never stands
    // in memory beside what is read from it.
    note_access(name, RecordAccess::Read);
    if (int err = injected_error(name)) {
        note_not_read(name, os_error(err));
        return std::nullopt;
    }
    std::optional<ChunkedFile> file(std::in_place, data_dir() / name, MAX_RECORD_FILE_BYTES);
    if (file->kind() == FileRead::Kind::Missing) return std::nullopt;
    if (file->kind() == FileRead::Kind::Failed) {
        note_not_read(name, file->why());
        return std::nullopt;
    }
    return file;
}

}  // namespace

MembersRead read_json_members(const std::string& name, bool object,
                              const std::function<void(std::string&& key, json&& value)>& take) {
    std::optional<ChunkedFile> file = open_record_file(name);
    if (!file) return MembersRead::None;
    return read_members(name, *file, object, take);
}

MembersRead read_text_members(const std::string& name,
                              const std::function<void(std::string_view key, std::string_view text)>& take_text,
                              const std::function<void()>& start_over,
                              const std::function<void(std::string&& key, json&& value)>& take) {
    std::optional<ChunkedFile> file = open_record_file(name);
    if (!file) return MembersRead::None;
    {
        ChunkSource source(*file);
        if (read_plain_text_members(source, take_text)) return MembersRead::Read;
    }
    start_over();
    if (file->kind() == FileRead::Kind::Failed) {
        note_not_read(name, file->why());
        return MembersRead::None;
    }
    // Read again from the start, as any record file.
    file.emplace(data_dir() / name, MAX_RECORD_FILE_BYTES);
    if (file->kind() == FileRead::Kind::Missing) return MembersRead::None;
    return read_members(name, *file, true, take);
}

std::optional<json> parse_json_text(std::string_view text) {
    // The parser takes a NUL byte for the end of the input; valid JSON never holds a raw one.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    if (!net::json_nesting_within(text)) return std::nullopt;
    try {
        json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::string json_text(const json& value) {
    return value.dump(2, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

bool append_json_string(std::string& out, std::string_view text) {
    static const char* HEX = "0123456789abcdef";
    out.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* e = p + text.size();
    while (p < e) {
        const auto* run = p;
        while (p < e && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\') ++p;
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (p == e) break;
        unsigned char c = *p;
        if (c >= 0x80) {
            char32_t cp = 0;
            std::size_t n = base::utf8_decode_at(
                std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(e - p)), 0, cp);
            if (n == 0) return false;
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out.push_back(HEX[c >> 4]);
                out.push_back(HEX[c & 15]);
        }
        ++p;
    }
    out.push_back('"');
    return true;
}

WriteResult write_json(const std::string& name, const json& value) {
    std::string text;
    try {
        text = json_text(value);
    } catch (const std::exception& e) {
        return {save_failed(name, e.what())};
    }
    return write_text(name, text);
}

WriteResult write_text(const std::string& name, std::string_view text) {
    note_access(name, RecordAccess::Write);
    fs::path dir = data_dir();
    if (auto why = save_refused(name, dir / name)) return {*why};
    // What the reader would refuse is not written: the file there stays readable.
    if (text.size() > MAX_RECORD_FILE_BYTES) return {"存檔失敗：" + name + " 會超過 64 MB，存了下次也讀不回來"};
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return {"建資料夾失敗：" + ec.message()};
    return write_file_atomically(dir / name, text);
}

WriteResult remove_record_file(const std::string& name) {
    note_access(name, RecordAccess::Write);
    const fs::path dir = data_dir();
    if (::unlink((dir / name).c_str()) != 0) {
        if (errno == ENOENT) return {};
        return {save_failed(name, os_error(errno))};
    }
    sync_folder(dir);
    return {};
}

WriteResult write_file_atomically(const fs::path& given, std::string_view text) {
    // A symbolic link is written through: its target gets the new content and the link stays.
    int link_err = 0;
    const std::optional<fs::path> target = save_target(given, link_err);
    if (!target) return {save_failed(given, os_error(link_err))};
    const fs::path& path = *target;
    fs::path dir = path.parent_path();
    fs::path tmp = dir / temp_name(path.filename().string());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return {save_failed(given, os_error(errno))};
    // The new file takes the place of the old one with its permissions, so a file the user made
    // private stays private; the owner can always read and write it, or the next start could not
    // read it back. A file system without permissions refuses this, which costs nothing.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        (void)::fchmod(fd, (old.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) | S_IRUSR | S_IWUSR);
    bool ok = base::write_all(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return {save_failed(given, os_error(err))};
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        // The complete new content stays in the temporary file; the old file is untouched.
        return {save_failed(given, os_error(errno))};
    }
    sync_folder(dir.empty() ? fs::path(".") : dir);
    return {};
}

void remove_stale_temp_files() { remove_stale_temp_files_in(data_dir()); }

void remove_stale_temp_files_in(const fs::path& dir, std::string_view only_for) {
    // Collected first: the folder is not changed while it is being listed.
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (!only_for.empty() && !(file.size() > only_for.size() + 1 && file.starts_with(only_for) &&
                                   file[only_for.size()] == '.'))
            continue;
        auto pid = temp_file_pid(file);
        if (!pid) continue;
        std::error_code type_ec;
        if (it->symlink_status(type_ec).type() != fs::file_type::regular) continue;
        // A copy that still runs may be writing it; a process we may not signal is running too.
        if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;
        stale.push_back(it->path());
    }
    for (const auto& path : stale) fs::remove(path, ec);
}

}  // namespace store
