#include "cli/run.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/qr_mode.h"
#include "selftest/selftest.h"

namespace cli {

int run(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);

    // Command-line modes, in their fixed order; each ends the process before any window.
    // The self-test comes before anything else looks at the command line or fixes the data folder.
    if (std::find(args.begin(), args.end(), "--selftest") != args.end()) return selftest::run_selftest();
    if (qr_reader_selected(args)) {
        QrReaderOutcome outcome = run_qr_reader(args);
        std::fwrite(outcome.output.data(), 1, outcome.output.size(), stdout);
        std::fflush(stdout);
        return outcome.status;
    }

    std::fprintf(stderr, "青嵐-數位資產地址巡檢器：這一版還沒有可用的模式。\n");
    return 1;
}

}  // namespace cli
