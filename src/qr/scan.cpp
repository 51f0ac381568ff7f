#include "qr/scan.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "chains/address.h"
#include "qr/decode.h"
#include "qr/link_forms.h"

namespace qr {

QrScan read_decoded_text(const std::string& text) {
    QrScan out;
    if (non_blank_lines(text) >= 2 || starts_with_hash(text)) {
        store::ParsedList list = store::parse_address_list(text);
        if (!list.entries.empty()) {
            for (auto& e : list.entries) {
                e.cold = false;
                out.entries.push_back(std::move(e));
            }
            out.headers = store::list_group_headers(text);
            return out;
        }
    }
    const std::string_view trimmed = base::trim_unicode(text);
    for (std::string& candidate : link_candidates(trimmed)) {
        if (candidate.empty() || !chains::classify_address(candidate).ok()) continue;
        out.entries.push_back(store::AddressEntry{"", std::move(candidate), "", false});
        return out;
    }
    out.texts.push_back(text);
    return out;
}

namespace {

// The decoded texts of one picture as the scan's entries, headers and texts, free of repeats.
QrScan scan_of_texts(const std::vector<std::string>& decoded) {
    QrScan result;
    for (const std::string& text : decoded) {
        QrScan one = read_decoded_text(text);
        for (auto& e : one.entries) {
            bool seen = std::any_of(result.entries.begin(), result.entries.end(),
                                    [&](const store::AddressEntry& r) { return r.addr == e.addr; });
            if (!seen) result.entries.push_back(std::move(e));
        }
        for (auto& h : one.headers) {
            bool seen = std::any_of(result.headers.begin(), result.headers.end(),
                                    [&](const store::GroupHeader& r) { return r.name == h.name; });
            if (!seen) result.headers.push_back(std::move(h));
        }
        for (auto& t : one.texts) result.texts.push_back(std::move(t));
    }
    return result;
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// In the child: each pass's texts, each as its length (8 bytes) and its bytes, as soon as the
// pass ends.
[[noreturn]] void decode_in_child(const GrayImage& image, int out) {
    auto send = [out](const std::vector<std::string>& texts) {
        for (const std::string& t : texts) {
            const std::uint64_t size = t.size();
            if (!write_all(out, reinterpret_cast<const char*>(&size), sizeof size) || !write_all(out, t.data(), t.size()))
                ::_exit(1);
        }
    };
    std::vector<std::string> decoded = decode_all(image);
    send(decoded);
    if (decoded.empty()) send(decode_all(rescaled_copy(image)));
    ::_exit(0);
}

// The whole texts among the bytes received so far.
std::vector<std::string> texts_in(const std::string& bytes) {
    std::vector<std::string> texts;
    std::size_t at = 0;
    while (bytes.size() - at >= sizeof(std::uint64_t)) {
        std::uint64_t size = 0;
        std::memcpy(&size, bytes.data() + at, sizeof size);
        if (bytes.size() - at - sizeof size < size) break;
        texts.push_back(bytes.substr(at + sizeof size, size));
        at += sizeof size + size;
    }
    return texts;
}

}  // namespace

QrScan scan_image(const GrayImage& image) {
    std::vector<std::string> decoded = decode_all(image);
    if (decoded.empty()) decoded = decode_all(rescaled_copy(image));
    return scan_of_texts(decoded);
}

BoundedScan scan_image_within(const GrayImage& image, std::chrono::milliseconds budget) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {scan_image(image), false};
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {scan_image(image), false};
    }
    if (child == 0) {
        // The reading ends with the program: a child left behind would decode on for minutes.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        ::close(fds[0]);
        decode_in_child(image, fds[1]);
    }
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + budget;
    std::string bytes;
    bool stopped = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            stopped = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buf[1 << 14];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the child has finished (or died: what it sent is all there is)
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (stopped) ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return {scan_of_texts(texts_in(bytes)), stopped};
}

CliScan scan_for_cli(const GrayImage& image) {
    QrScan scan = scan_image(image);
    return CliScan{std::move(scan.entries), std::move(scan.texts)};
}

}  // namespace qr
