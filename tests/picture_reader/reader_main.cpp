// The program's picture reader for test programs, which link the core without the program's
// entry point: the same reader, started the same way (qr::PICTURE_READER_ARG and the kind).
// Two environment variables make it fail as a real one can:
//   AMBERVANE_TEST_READER_MEMORY  bytes of address space it may take beyond what it has at start:
//                                 it runs out of memory on a picture that needs more;
//   AMBERVANE_TEST_READER_KILLED  when set, it is killed (SIGKILL) once it has read its input.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "qr/picture_reader.h"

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
