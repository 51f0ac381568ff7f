# The window as a whole process: screenshots under a private Xvfb display, and its failures.
add_test(NAME window_shot
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/window/shot_test.py $<TARGET_FILE:ambervane>
          ${CMAKE_SOURCE_DIR}/tests/window/data ${CMAKE_BINARY_DIR}/window_shot)
set_tests_properties(window_shot PROPERTIES TIMEOUT 300 ENVIRONMENT "no_proxy=*;NO_PROXY=*")

# The shell's frame pacing and close handling need a display of their own.
add_test(NAME window_shell_loop
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py 1024x768x24 -- $<TARGET_FILE:test_app_shell> --gtest_filter=Shell.*)
set_tests_properties(window_shell_loop PROPERTIES TIMEOUT 300)
