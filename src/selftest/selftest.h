// The offline self-test ("--selftest").
#pragma once

namespace selftest {

// Runs every check on the calling thread with its own record folder, removes the folder, prints
// the report to standard output and returns 1 when a check failed, else 0.
int run_selftest();

}  // namespace selftest
