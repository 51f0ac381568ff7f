# Typing where the user taps: the program's window driven by real X events, on a private Xvfb.
add_test(NAME window_typing
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py 1280x900x24 -- $<TARGET_FILE:test_app_shell> --gtest_filter=Typing.*:-Typing.KeysAt*:Typing.AnEditorOpenedBy*)
set_tests_properties(window_typing PROPERTIES TIMEOUT 300 ENVIRONMENT "no_proxy=*;NO_PROXY=*" LABELS test_app_shell)
# Keys at a scanner's speed, and typing right after a double-click opened an editor: beside the
# rest, so that both runs stay short.
add_test(NAME window_typing_bursts
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py 1280x900x24 -- $<TARGET_FILE:test_app_shell> --gtest_filter=Typing.KeysAt*:Typing.AnEditorOpenedBy*)
set_tests_properties(window_typing_bursts PROPERTIES TIMEOUT 300 ENVIRONMENT "no_proxy=*;NO_PROXY=*" LABELS test_app_shell)
