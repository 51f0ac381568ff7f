# The desktop group list on screen: from records alone and the welcome screen, then after a
# start-up query on the offline test network with TronGrid down.
add_test(NAME grouplist_shots
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/window/grouplist_shots.py list $<TARGET_FILE:ambervane>
          ${CMAKE_SOURCE_DIR}/tests/window/grouplist_data ${CMAKE_BINARY_DIR}/grouplist_shots)
set_tests_properties(grouplist_shots PROPERTIES TIMEOUT 300 ENVIRONMENT "no_proxy=*;NO_PROXY=*")

add_test(NAME grouplist_shot_after_query
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/netsim/run_with_netsim.py
          --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/live_tron_down
          --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/live
          --expect-exit 0 --
          python3 ${CMAKE_SOURCE_DIR}/tests/window/grouplist_shots.py query $<TARGET_FILE:ambervane>
          ${CMAKE_SOURCE_DIR}/tests/window/grouplist_query_data ${CMAKE_BINARY_DIR}/grouplist_shot_after_query)
set_tests_properties(grouplist_shot_after_query PROPERTIES TIMEOUT 300)
