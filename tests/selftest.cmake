# The offline self-test as the program runs it: every check must pass (exit status 0).
# APPDATA points into the build tree so that even a faulty run could never reach a user's folder.
add_test(NAME selftest_program COMMAND ambervane --selftest)
set_tests_properties(selftest_program PROPERTIES TIMEOUT 120
  ENVIRONMENT "no_proxy=*;NO_PROXY=*;APPDATA=${CMAKE_BINARY_DIR}/selftest_appdata")
