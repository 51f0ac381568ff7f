# Screenshots of the phone layout at 360 x 740: the addresses and history tabs after a start-up
# query on the offline test network, and the sheets with a delete waiting for confirmation and
# with the editor open.
add_executable(phone_sheet_shot ${CMAKE_SOURCE_DIR}/tests/window/phone_sheet_shot.cpp)
target_link_libraries(phone_sheet_shot PRIVATE ambervane_cli)

add_test(NAME window_phone_shots
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/netsim/run_with_netsim.py
          --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/live --expect-exit 0 --
          python3 ${CMAKE_SOURCE_DIR}/tests/window/phone_shots.py $<TARGET_FILE:ambervane>
          $<TARGET_FILE:phone_sheet_shot> ${CMAKE_SOURCE_DIR}/tests/window/phone_data
          ${CMAKE_BINARY_DIR}/window_phone_shots)
set_tests_properties(window_phone_shots PROPERTIES TIMEOUT 300)
