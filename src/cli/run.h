// The program's entry: the command-line modes, else the window.
#pragma once

#include <optional>

#include "cli/launch.h"

namespace cli {

// Reads the command line, runs a mode or the window, and ends the process with its status
// (output flushed, no static destructors, since worker threads may still be running).
int run(int argc, char** argv);

// The command-line modes, examined in their fixed order; the exit status of the one that ran,
// or none when the window should open.
std::optional<int> run_command_line_mode(const Args& args);

// Opens the main window and returns the exit status once it has closed: 0, or 1 when the
// window could not open or screenshot mode wrote no file.
int open_window(const Args& args);

}  // namespace cli
