# The first tap in each of twenty fresh windows while threads wake them: a private Xvfb of its
# own, beside the shell's other window tests.
add_test(NAME window_first_taps
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py 1024x768x24 -- $<TARGET_FILE:test_app_shell> --gtest_filter=Shell.FirstTap*)
set_tests_properties(window_first_taps PROPERTIES TIMEOUT 300 LABELS test_app_shell)
