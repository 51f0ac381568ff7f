#include "cli/run.h"

namespace cli {

std::optional<int> run_command_line_mode(const Args& args) {
    // "--selftest", then "--qrclip" / "--qrfile", then "--livetest" are wired in here as their
    // subsystems land; until then every command line opens the window.
    (void)args;
    return std::nullopt;
}

}  // namespace cli
