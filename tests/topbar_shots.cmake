# Screenshots of the desktop top bar with both alarm cards and of the bottom bar, with prices
# from a start-up query on the offline test network.
add_test(NAME window_topbar_shots
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/netsim/run_with_netsim.py
          --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/eth_unquoted_none --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/live --expect-exit 0 --
          python3 ${CMAKE_SOURCE_DIR}/tests/window/topbar_shots.py $<TARGET_FILE:ambervane>
          ${CMAKE_SOURCE_DIR}/tests/window/topbar_data ${CMAKE_BINARY_DIR}/window_topbar_shots)
set_tests_properties(window_topbar_shots PROPERTIES TIMEOUT 300)
