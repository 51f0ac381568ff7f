#include "qr/picture_reader.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <variant>

#include "base/write_all.h"
#include "qr/decode.h"
#include "sys/process.h"

namespace qr {

namespace {

// The reader writes records: a tag byte, the length of the payload (8 bytes, in the machine's
// order: both ends are this same program) and the payload.
constexpr char TEXT = 'T';         // one decoded text
constexpr char UNDECODABLE = 'E';  // the picture did not decode; the decoder's words
constexpr char NO_MEMORY = 'M';    // memory ran out
constexpr char DONE = 'D';         // every code was read

// What the parent takes back: far more than any picture's codes (a code holds under 3 KB).
constexpr std::size_t MAX_READER_OUTPUT = std::size_t{4} << 20;

// The most address space the reader may take. The largest picture allowed (MAX_PICTURE_PIXELS)
// reads within 300 MiB; a decoder that wants far more fails with "out of memory" inside the
// reader instead of pressing the whole machine.
constexpr rlim_t READER_ADDRESS_SPACE = rlim_t{1} << 30;

constexpr std::string_view NOT_STARTED = "讀圖片時出錯：沒辦法啟動讀圖的程式";
constexpr std::string_view KILLED = "讀圖片時出錯：讀圖的程式被系統中止（可能是記憶體不夠）";
constexpr std::string_view BAD_END = "讀圖片時出錯：讀圖的程式沒有正常結束";
constexpr std::string_view TOO_MUCH = "讀圖片時出錯：讀圖的程式傳回太多資料";

bool put(char tag, std::string_view payload = {}) {
    const std::uint64_t size = payload.size();
    char head[1 + sizeof size];
    head[0] = tag;
    std::memcpy(head + 1, &size, sizeof size);
    return base::write_all(STDOUT_FILENO, std::string_view(head, sizeof head)) &&
           base::write_all(STDOUT_FILENO, payload);
}

struct Record {
    char tag;
    std::string payload;
};

// The whole records among the bytes; a record cut off at the end (the reader stopped while
// writing it) is left out.
std::vector<Record> records_in(std::string_view bytes) {
    std::vector<Record> out;
    constexpr std::size_t head = 1 + sizeof(std::uint64_t);
    while (bytes.size() >= head) {
        std::uint64_t size = 0;
        std::memcpy(&size, bytes.data() + 1, sizeof size);
        if (bytes.size() - head < size) break;
        out.push_back({bytes[0], std::string(bytes.substr(head, size))});
        bytes.remove_prefix(head + size);
    }
    return out;
}

// Standard input, up to one byte past the bound (which shows it was passed).
std::string read_input() {
    std::string bytes;
    char buf[1 << 16];
    while (bytes.size() <= MAX_ENCODED_PICTURE_BYTES) {
        ssize_t n = ::read(STDIN_FILENO, buf, std::min(sizeof buf, MAX_ENCODED_PICTURE_BYTES + 1 - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return bytes;
}

void cap_address_space() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A build checked for memory faults and races keeps terabytes of address space for its own
    // bookkeeping from its start: under the cap it could not map another byte. Such a build is
    // never given to users.
    return;
#endif
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) return;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= READER_ADDRESS_SPACE) return;
    limit.rlim_cur = READER_ADDRESS_SPACE;
    (void)::setrlimit(RLIMIT_AS, &limit);
}

struct OwnProgram {
    std::mutex mutex;
    std::vector<std::string> command;
};

OwnProgram& own_program() {
    static OwnProgram p;
    return p;
}

bool send_texts(const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        if (!put(TEXT, t)) return false;
    return true;
}

}  // namespace

int run_picture_reader(std::string_view key) {
    // The reading ends with the program that asked for it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    cap_address_space();
    const auto kind = kind_from_key(key);
    if (!kind) return 2;
    try {
        GrayImage image;
        {
            const std::string bytes = read_input();
            if (bytes.size() > MAX_ENCODED_PICTURE_BYTES) return put(UNDECODABLE, "圖片檔太大") ? 0 : 1;
            auto decoded = decode_picture(bytes, *kind);
            if (auto* why = std::get_if<std::string>(&decoded)) {
                const bool ok = *why == OUT_OF_MEMORY_TEXT ? put(NO_MEMORY) : put(UNDECODABLE, *why);
                return ok ? 0 : 1;
            }
            image = std::get<GrayImage>(std::move(decoded));
        }
        // Each pass's texts go out as soon as it ends, so a pass cut short keeps the ones before.
        const std::vector<std::string> texts = decode_all(image);
        if (!send_texts(texts)) return 1;
        if (texts.empty() && !send_texts(decode_all(rescaled_copy(image)))) return 1;
        return put(DONE) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        put(NO_MEMORY);
        return 3;
    }
}

PictureCodes read_picture_codes(std::span<const std::string> command, const EncodedPicture& picture,
                                std::chrono::milliseconds budget) {
    PictureCodes out;
    std::vector<std::string> argv(command.begin(), command.end());
    argv.emplace_back(PICTURE_READER_ARG);
    argv.emplace_back(kind_key(picture.kind));
    const sys::ProcessRun run = command.empty() || command[0].empty()
                                    ? sys::ProcessRun{}
                                    : sys::run_process(argv, {budget, MAX_READER_OUTPUT}, picture.bytes);
    if (!run.started()) {
        out.detail = NOT_STARTED;
        return out;
    }
    if (run.status == sys::ProcessRun::Status::TooMuch) {
        out.detail = TOO_MUCH;
        return out;
    }
    bool done = false, no_memory = false;
    for (Record& r : records_in(run.out)) {
        switch (r.tag) {
            case TEXT: out.texts.push_back(std::move(r.payload)); break;
            case UNDECODABLE:
                out.end = PictureCodes::End::Undecodable;
                out.detail = std::move(r.payload);
                return out;
            case NO_MEMORY: no_memory = true; break;
            case DONE: done = true; break;
            default: break;
        }
    }
    if (no_memory) {
        out.end = PictureCodes::End::OutOfMemory;
    } else if (run.status == sys::ProcessRun::Status::TimedOut) {
        out.end = PictureCodes::End::TimeLimit;
    } else if (done && run.exit_code == 0) {
        out.end = PictureCodes::End::Complete;
    } else {
        out.detail = run.exit_code == -1 ? KILLED : BAD_END;
    }
    return out;
}

void set_own_program(std::vector<std::string> command) {
    OwnProgram& p = own_program();
    std::lock_guard lock(p.mutex);
    p.command = std::move(command);
}

PictureCodes read_with_own_program(const EncodedPicture& picture, std::chrono::milliseconds budget) {
    std::vector<std::string> command;
    {
        OwnProgram& p = own_program();
        std::lock_guard lock(p.mutex);
        command = p.command;
    }
    return read_picture_codes(command, picture, budget);
}

}  // namespace qr
