#include "cli/run.h"

#include <cstdio>
#include <cstdlib>

namespace cli {

int run(int argc, char** argv) {
    Args args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    int status = 0;
    if (auto mode = run_command_line_mode(args)) {
        status = *mode;
    } else {
        status = open_window(args);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace cli
