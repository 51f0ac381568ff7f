# A real click (xdotool's press and release through the X server's input devices) on the
# running program, on a private Xvfb display.
add_test(NAME window_real_click
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py --
          python3 ${CMAKE_SOURCE_DIR}/tests/window/real_click.py $<TARGET_FILE:ambervane>
          ${CMAKE_SOURCE_DIR}/tests/window/data ${CMAKE_BINARY_DIR}/window_real_click)
set_tests_properties(window_real_click PROPERTIES TIMEOUT 180 ENVIRONMENT "no_proxy=*;NO_PROXY=*")
