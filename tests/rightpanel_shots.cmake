# The right panel (quotes, value chart, change log) and the change details window as screenshots
# under a private Xvfb display, with prices and a transaction list from the offline test network.
add_executable(rightpanel_details_shot ${CMAKE_SOURCE_DIR}/tests/window/details_shot.cpp)
target_link_libraries(rightpanel_details_shot PRIVATE ambervane_cli)

add_test(NAME window_rightpanel_shots
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/netsim/run_with_netsim.py
          --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/details --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/eth_unquoted_none
          --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/live
          --expect-exit 0 --
          python3 ${CMAKE_SOURCE_DIR}/tests/window/rightpanel_shots.py $<TARGET_FILE:ambervane>
          $<TARGET_FILE:rightpanel_details_shot> ${CMAKE_SOURCE_DIR}/tests/window/rightpanel_data
          ${CMAKE_BINARY_DIR}/window_rightpanel_shots)
set_tests_properties(window_rightpanel_shots PROPERTIES TIMEOUT 300)
