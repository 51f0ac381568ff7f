# Whole-program runs of "ambervane --livetest" on the offline test network (tests/netsim).
set(_netsim_run ${CMAKE_SOURCE_DIR}/tests/netsim/run_with_netsim.py)
set(_netsim_fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures)

# No network at all: every item fails quickly; the status is the number of items (51).
add_test(NAME livetest_without_network
  COMMAND python3 ${_netsim_run} --refused --expect-exit 51 --expect-x-lines 23
          --expect-stdout "51 項失敗" -- $<TARGET_FILE:ambervane> --livetest)

set_tests_properties(livetest_without_network
  PROPERTIES ENVIRONMENT "no_proxy=*;NO_PROXY=*" TIMEOUT 300)
