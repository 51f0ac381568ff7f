# A double-click acts once: the program's window driven by real X events, on a private Xvfb.
add_test(NAME window_double_clicks
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py 1280x900x24 -- $<TARGET_FILE:test_app_shell> --gtest_filter=DoubleClicks.*)
set_tests_properties(window_double_clicks PROPERTIES TIMEOUT 300 ENVIRONMENT "no_proxy=*;NO_PROXY=*")
