#include "cli/run.h"

#include <cstdio>
#include <cstdlib>

#include "qr/picture_reader.h"
#include "sys/executable.h"
#include "sys/message_language.h"

namespace cli {

int run(int argc, char** argv) {
    sys::use_message_language();
    Args args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    int status = 0;
    if (auto mode = run_command_line_mode(args)) {
        status = *mode;
    } else {
        // The window reads pictures in copies of this program (run_command_line_mode's reader).
        qr::set_own_program(sys::running_program());
        status = open_window(args);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace cli
