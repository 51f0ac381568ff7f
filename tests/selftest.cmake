# The offline self-test as the program runs it: every check must pass (exit status 0).
# APPDATA points into the build tree so that even a faulty run could never reach a user's folder.
add_test(NAME selftest_program COMMAND ambervane --selftest)
set_tests_properties(selftest_program PROPERTIES TIMEOUT 120
  ENVIRONMENT "no_proxy=*;NO_PROXY=*;APPDATA=${CMAKE_BINARY_DIR}/selftest_appdata")

# The same under a Turkish user's locale: symbols, price keys and suffixes compare as anywhere.
add_test(NAME selftest_turkish_locale
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/turkish_locale_run.py -- $<TARGET_FILE:ambervane> --selftest)
set_tests_properties(selftest_turkish_locale PROPERTIES TIMEOUT 120
  ENVIRONMENT "no_proxy=*;NO_PROXY=*;APPDATA=${CMAKE_BINARY_DIR}/selftest_turkish_appdata")

# Started through the dynamic loader, as a debugger or a tracing tool may start it, the program
# runs as it does started directly.
if(EXISTS /lib64/ld-linux-x86-64.so.2)
  add_test(NAME selftest_through_loader COMMAND /lib64/ld-linux-x86-64.so.2 $<TARGET_FILE:ambervane> --selftest)
  set_tests_properties(selftest_through_loader PROPERTIES TIMEOUT 120
    ENVIRONMENT "no_proxy=*;NO_PROXY=*;APPDATA=${CMAKE_BINARY_DIR}/selftest_loader_appdata")
endif()
