# The window as a whole process: screenshots under a private Xvfb display, and its failures.
add_test(NAME window_shot
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/window/shot_test.py $<TARGET_FILE:ambervane>
          ${CMAKE_SOURCE_DIR}/tests/window/data ${CMAKE_BINARY_DIR}/window_shot)
set_tests_properties(window_shot PROPERTIES TIMEOUT 300 ENVIRONMENT "no_proxy=*;NO_PROXY=*")

# The shell's frame pacing and close handling need a display of their own. These tests of the
# shell's program carry its label, by which the scripts choose the builds that run them.
add_test(NAME window_shell_loop
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py 1024x768x24 -- $<TARGET_FILE:test_app_shell> --gtest_filter=Shell.*:-Shell.FirstTap*)
set_tests_properties(window_shell_loop PROPERTIES TIMEOUT 300 LABELS test_app_shell)

# Taps followed by no further event: the window rests on a settled picture.
add_test(NAME window_settled_frames
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py 1280x900x24 -- $<TARGET_FILE:test_app_shell> --gtest_filter=SettledFrames.*)
set_tests_properties(window_settled_frames PROPERTIES TIMEOUT 300 LABELS test_app_shell)

# Hiding to the tray and showing again.
add_test(NAME window_shell_tray
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py 1024x768x24 -- $<TARGET_FILE:test_app_shell> --gtest_filter=ShellTray.*)
set_tests_properties(window_shell_tray PROPERTIES TIMEOUT 120 LABELS test_app_shell)

# Screenshot mode with the start-up query: a whole run on the offline test network, its records,
# then the capture and the window closing by itself.
add_test(NAME window_shot_after_query
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/netsim/run_with_netsim.py
          --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/query_run --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/eth_unquoted_none
          --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/live
          --expect-exit 0 --
          python3 ${CMAKE_SOURCE_DIR}/tests/window/query_shot_test.py $<TARGET_FILE:ambervane>
          ${CMAKE_SOURCE_DIR}/tests/window/query_data ${CMAKE_BINARY_DIR}/window_shot_after_query)
set_tests_properties(window_shot_after_query PROPERTIES TIMEOUT 300)
