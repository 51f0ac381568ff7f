# The test programs the checked builds run (scripts/sanitized_tests.sh), by their folder's label
# (tests/unit/<folder> → test_<folder>; the shell's tests on a display of their own carry the
# shell's label too); sourced by the scripts that need the lists.
#   asan_programs  what the core and the application state do: parsing outside input, records,
#                  replies, lending and freeing; and the views, phone pages, widgets and window
#                  shell that draw from those records every frame; run under AddressSanitizer +
#                  UBSan
#   tsan_programs  the programs of the tests that start and end runs, lend data to the worker,
#                  free on the kept thread and queue saves behind a run
#   checked_only   those scripts/test.sh leaves to the checked build: all of asan_programs but
#                  the picture reader's, whose out-of-memory endings need the address-space cap
#                  that a checked process goes without. ./build builds and lists them all the
#                  same: a plain ctest there runs every test.
asan_programs=(test_base test_chains test_store test_net test_txscan test_engine test_qr test_sys
               test_app_state test_app_state_query test_app_import
               test_app_views test_app_mobile test_app_widgets test_app_shell)
tsan_programs=(test_base test_app_state test_app_state_query)
checked_only=(test_base test_chains test_store test_net test_txscan test_engine test_sys
              test_app_state test_app_state_query
              test_app_views test_app_mobile test_app_widgets test_app_shell)

# A ctest label expression for the tests of the programs named.
label_regex() { local IFS='|'; echo "^($*)\$"; }
