#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "netsim/netsim.h"
#include "platform/heap_pages.h"
#include "sys/executable.h"
#include "sys/process.h"

namespace {

constexpr const char* PROBE = "AMBERVANE_HEAP_PAGES_PROBE";

// This program's own arguments, as the restart hands them on.
std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::istringstream parts(all);
    for (std::string arg; std::getline(parts, arg, '\0');) args.push_back(arg);
    return args;
}

// Whether part of the heap asks the kernel for huge pages (the "hg" flag of a [heap] mapping).
bool heap_asks_for_huge_pages() {
    std::ifstream in("/proc/self/smaps");
    bool in_heap = false;
    for (std::string line; std::getline(in, line);) {
        // A mapping's first line starts with its range; the lines of its figures with a name.
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' '))
            in_heap = line.ends_with("[heap]");
        else if (in_heap && line.starts_with("VmFlags:") && (line + " ").find(" hg ") != std::string::npos)
            return true;
    }
    return false;
}

bool kernel_gives_huge_pages_on_request() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    return std::getline(in, modes) && modes.find("[madvise]") != std::string::npos;
}

std::string env_or_unset(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "(unset)";
}

}  // namespace

// Run by the test below in a process of its own: restarts as the program does, then says what
// the restarted process sees. Each process it takes prints one "started".
TEST(HeapPages, Probe) {
    if (!std::getenv(PROBE)) GTEST_SKIP() << "run by HeapPages.RestartsOnceAndLeavesTheEnvironmentAsItWas";
    std::printf("probe: started\n");
    std::fflush(stdout);
    std::vector<std::string> args = own_arguments();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    platform::restart_with_heap_on_huge_pages(argv.data());
    // Enough small blocks for the heap to have grown past its first pages.
    std::vector<std::string> blocks(200000, std::string(40, 'x'));
    std::printf("probe: tunables %s\nprobe: marker %s\nprobe: huge %d\n", env_or_unset("GLIBC_TUNABLES").c_str(),
                env_or_unset("AMBERVANE_HEAP_RESTARTED").c_str(), heap_asks_for_huge_pages() ? 1 : 0);
    std::fflush(stdout);
}

// The heap asks for huge pages after one restart; the programs this one starts see the
// environment as the user gave it; a choice the user made in GLIBC_TUNABLES is kept.
TEST(HeapPages, RestartsOnceAndLeavesTheEnvironmentAsItWas) {
    const auto self = sys::executable_path();
    ASSERT_TRUE(self);
    const bool on_request = kernel_gives_huge_pages_on_request();
    struct Case {
        std::optional<std::string> tunables;
        bool restarts;
    };
    const Case cases[] = {
        {std::nullopt, true},
        {"glibc.malloc.tcache_count=5", true},
        {"", true},
        {"glibc.malloc.hugetlb=0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tunables.value_or("(unset)"));
        netsim::ScopedEnv probe(PROBE, "1");
        netsim::ScopedEnv tunables("GLIBC_TUNABLES", c.tunables);
        netsim::ScopedEnv marker("AMBERVANE_HEAP_RESTARTED", std::nullopt);
        const sys::ProcessRun run =
            sys::run_process({self->string(), "--gtest_filter=HeapPages.Probe"}, {std::chrono::seconds(60)});
        ASSERT_EQ(run.status, sys::ProcessRun::Status::Exited) << run.err;
        ASSERT_EQ(run.exit_code, 0) << run.out;
        const bool restarted = c.restarts && on_request;
        std::string expected = restarted ? "probe: started\nprobe: started\n" : "probe: started\n";
        expected += "probe: tunables " + c.tunables.value_or("(unset)") + "\nprobe: marker (unset)\n";
        expected += std::string("probe: huge ") + (restarted ? "1" : "0") + "\n";
        std::string seen;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("probe: ")) seen += line + "\n";
        EXPECT_EQ(seen, expected);
    }
}
