#include <algorithm>
#include <cstdio>

#include "cli/qr_mode.h"
#include "cli/run.h"
#include "qr/picture_reader.h"
#include "selftest/livetest.h"
#include "selftest/selftest.h"

namespace cli {

std::optional<int> run_command_line_mode(const Args& args) {
    // The window's picture reader, which the program starts as a process of its own; only the
    // program gives these exact arguments.
    if (args.size() == 3 && args[1] == qr::PICTURE_READER_ARG) return qr::run_picture_reader(args[2]);
    // In their fixed order, each ending the process before any window exists: "--selftest",
    // then the QR reader ("--qrclip" / "--qrfile"), then "--livetest".
    if (std::find(args.begin(), args.end(), "--selftest") != args.end()) return selftest::run_selftest();
    if (qr_reader_selected(args)) {
        QrReaderOutcome outcome = run_qr_reader(args);
        std::fwrite(outcome.output.data(), 1, outcome.output.size(), stdout);
        std::fflush(stdout);
        return outcome.status;
    }
    if (std::find(args.begin(), args.end(), "--livetest") != args.end())
        return static_cast<int>(selftest::run_livetest());
    return std::nullopt;
}

}  // namespace cli
