# Screenshots of the whole window with a full data folder (34 addresses on all eight chains,
# seven groups, both alarms, the longest names and notes, several scripts) after a start-up
# query on the offline test network, at the smallest and the default size of each layout: one
# test, and one start of the program, per layout and size, so that they can run side by side.
add_executable(busy_shot ${CMAKE_SOURCE_DIR}/tests/window/busy_shot.cpp)
target_link_libraries(busy_shot PRIVATE ambervane_cli)

foreach(series desktop_1240x860 desktop_900x560 phone_360x740 phone_412x915)
  add_test(NAME window_busy_shots_${series}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/netsim/run_with_netsim.py
            --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/busy --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/live
            --expect-exit 0 --timeout 280 --
            python3 ${CMAKE_SOURCE_DIR}/tests/window/busy_shots.py $<TARGET_FILE:busy_shot>
            ${CMAKE_SOURCE_DIR}/tests/window/busy_data ${CMAKE_BINARY_DIR}/window_busy_shots_${series} ${series})
  set_tests_properties(window_busy_shots_${series} PROPERTIES TIMEOUT 300)
endforeach()
