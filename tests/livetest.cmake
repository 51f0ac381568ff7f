# Whole-program runs of "ambervane --livetest" on the offline test network (tests/netsim).
set(_netsim_run ${CMAKE_SOURCE_DIR}/tests/netsim/run_with_netsim.py)
set(_netsim_fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures)

# No network at all: every item fails quickly; the status is the number of items, which
# test_livetest_expectations works out from the chain table and the live test's lists.
add_executable(test_livetest_expectations ${CMAKE_SOURCE_DIR}/tests/livetest_expectations/expectations_main.cpp)
target_link_libraries(test_livetest_expectations PRIVATE ambervane_selftest)
add_test(NAME livetest_without_network
  COMMAND python3 ${_netsim_run} --refused --expect-from $<TARGET_FILE:test_livetest_expectations>
          -- $<TARGET_FILE:ambervane> --livetest)

# Every service answers: status 0.
add_test(NAME livetest_all_services
  COMMAND python3 ${_netsim_run} --fixtures ${_netsim_fixtures}/live --expect-exit 0 --expect-x-lines 0
          --expect-stdout "連網查詢全部成功" -- $<TARGET_FILE:ambervane> --livetest)

# TronGrid down: exactly its two items fail (balance and transactions).
add_test(NAME livetest_one_service_down
  COMMAND python3 ${_netsim_run} --fixtures ${_netsim_fixtures}/live_tron_down --fixtures ${_netsim_fixtures}/live
          --expect-exit 2 --expect-x-lines 2
          --expect-stdout "[X ] 波場 TRON TWd4WrZ9wn…：伺服器回應 HTTP 503"
          --expect-stdout "[X ] 交易明細 波場 TRON TWd4WrZ9wn…：伺服器回應 HTTP 503"
          --expect-stdout "2 項失敗" -- $<TARGET_FILE:ambervane> --livetest)

set_tests_properties(livetest_without_network livetest_all_services livetest_one_service_down
  PROPERTIES ENVIRONMENT "no_proxy=*;NO_PROXY=*" TIMEOUT 300)
