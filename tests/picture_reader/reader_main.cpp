// The program's picture reader for test programs, which link the core without the program's
// entry point: the same reader, started the same way (qr::PICTURE_READER_ARG and the kind).
// Two environment variables make it fail as a real one can:
//   AMBERVANE_TEST_READER_MEMORY  bytes of address space it may take beyond what it has at start:
//                                 it runs out of memory on a picture that needs more;
//   AMBERVANE_TEST_READER_KILLED  when set, it is killed (SIGKILL) once it has read its input.
// With "--read-as-the-window" and the kind it reads a picture from standard input as the window
// does, in a copy of itself started as the program starts its own reader (sys::running_program),
// and writes each text found on a line of its own; its exit status is 0 when every code was read.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "qr/picture_reader.h"
#include "sys/executable.h"

namespace {

// The process's address space now, from /proc/self/statm (in pages).
unsigned long long address_space_bytes() {
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    return pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--read-as-the-window") {
        const auto kind = qr::kind_from_key(argv[2]);
        if (!kind) return 2;
        std::string bytes;
        char buf[1 << 16];
        for (ssize_t n; (n = ::read(STDIN_FILENO, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
        qr::set_own_program(sys::running_program());
        const qr::PictureCodes codes = qr::read_with_own_program({std::move(bytes), *kind, false}, std::chrono::minutes(10));
        for (const std::string& text : codes.texts) std::printf("%s\n", text.c_str());
        if (!codes.detail.empty()) std::fprintf(stderr, "%s\n", codes.detail.c_str());
        return codes.end == qr::PictureCodes::End::Complete ? 0 : 1;
    }
    if (argc != 3 || std::string(argv[1]) != qr::PICTURE_READER_ARG) return 2;
    if (const char* extra = std::getenv("AMBERVANE_TEST_READER_MEMORY")) {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = address_space_bytes() + std::strtoull(extra, nullptr, 10);
        ::setrlimit(RLIMIT_AS, &limit);
    }
    if (std::getenv("AMBERVANE_TEST_READER_KILLED")) {
        char buf[1 << 16];
        while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
        }
        ::raise(SIGKILL);
    }
    return qr::run_picture_reader(argv[2]);
}
