#include "cli/run.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/qr_mode.h"
#include "selftest/livetest.h"

namespace cli {

int run(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);

    // Command-line modes, in their fixed order; each ends the process before any window.
    // "--selftest" comes first and is not handled here yet: it must not fall into the reader.
    const bool selftest = std::find(args.begin(), args.end(), "--selftest") != args.end();
    if (!selftest && qr_reader_selected(args)) {
        QrReaderOutcome outcome = run_qr_reader(args);
        std::fwrite(outcome.output.data(), 1, outcome.output.size(), stdout);
        std::fflush(stdout);
        return outcome.status;
    }

    if (!selftest && std::find(args.begin(), args.end(), "--livetest") != args.end())
        return static_cast<int>(selftest::run_livetest());

    std::fprintf(stderr, "青嵐-數位資產地址巡檢器：這一版還沒有可用的模式。\n");
    return 1;
}

}  // namespace cli
