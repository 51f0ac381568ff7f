# The test programs the checked builds run (scripts/sanitized_tests.sh), by their folder's label
# (tests/unit/<folder> → test_<folder>); sourced by the scripts that need the lists.
#   asan_programs  what the core and the application state do: parsing outside input, records,
#                  replies, lending and freeing; run under AddressSanitizer + UBSan
#   tsan_programs  the programs of the tests that start and end runs, lend data to the worker,
#                  free on the kept thread and queue saves behind a run
#   checked_only   those scripts/test.sh runs in the checked build only: all of asan_programs but
#                  the picture reader's, whose out-of-memory endings need the address-space cap
#                  that a checked process goes without
asan_programs=(test_base test_chains test_store test_net test_txscan test_engine test_qr test_sys
               test_app_state test_app_state_query test_app_import)
tsan_programs=(test_base test_app_state test_app_state_query)
checked_only=(test_base test_chains test_store test_net test_txscan test_engine test_sys
              test_app_state test_app_state_query)
