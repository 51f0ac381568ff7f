# The phone layout's settings page and import screen as the program shows them, and pictures of
# the whole settings page and of the import screen after a picture was read.
add_test(NAME window_phone_settings_shots
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/window/phone_settings_shots.py $<TARGET_FILE:ambervane>
          $<TARGET_FILE:test_app_mobile> ${CMAKE_SOURCE_DIR}/tests/window/phone_settings_data
          ${CMAKE_BINARY_DIR}/window_phone_settings_shots)
set_tests_properties(window_phone_settings_shots PROPERTIES TIMEOUT 300 ENVIRONMENT "no_proxy=*;NO_PROXY=*")
