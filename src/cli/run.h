// The program's entry: the command line decides between a command-line mode and the window.
#pragma once

namespace cli {

// Runs what the command line asks for and returns the process exit status.
int run(int argc, char** argv);

}  // namespace cli
