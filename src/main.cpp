/*
 * Program entry point: passes the arguments to cli::run and returns its exit code.
 */
#include "cli/run.h"

int main(int argc, char** argv) { return cli::run(argc, argv); }
