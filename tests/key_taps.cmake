# Every key lands: inline editors typed into after a pause, and keys pressed and released between
# two frames, on the program's window driven by real X events on a private Xvfb.
add_test(NAME window_key_taps
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py 1280x900x24 -- $<TARGET_FILE:test_app_shell> --gtest_filter=KeyTaps.*)
set_tests_properties(window_key_taps PROPERTIES TIMEOUT 300 ENVIRONMENT "no_proxy=*;NO_PROXY=*" LABELS test_app_shell)
