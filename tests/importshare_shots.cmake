# The import window and the QR share window as the program shows them, and the share window's
# pages read back by the program's own reader and by an independent one (zbarimg).
# The two windows run as tests of their own, side by side.
foreach(part import share)
  add_test(NAME window_importshare_shots_${part}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/window/importshare_shots.py $<TARGET_FILE:ambervane>
            $<TARGET_FILE:test_app_views> ${CMAKE_SOURCE_DIR}/tests/window ${CMAKE_BINARY_DIR}/window_importshare_shots_${part} ${part})
  set_tests_properties(window_importshare_shots_${part} PROPERTIES TIMEOUT 300 ENVIRONMENT "no_proxy=*;NO_PROXY=*")
endforeach()
