# The tray icon and the desktop notifications on a private session bus, with the real
# notification daemon dunst on a private X server; each case gets a fresh bus.
foreach(case IconRegistersWithPictureTooltipAndMenu NoWatcherOrNoHostMeansNoIcon WatcherRestartRegistersAgain
             FinishedRunShowsAnUrgentNotification ExitMenuItemEndsTheProcess)
  add_test(NAME session_bus_${case}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_xvfb.py 1024x768x24 --
            python3 ${CMAKE_SOURCE_DIR}/tests/with_session_bus.py --dunst ${CMAKE_SOURCE_DIR}/tests/notify/dunstrc --
            $<TARGET_FILE:test_app_notify> --gtest_filter=SessionBus.${case})
  set_tests_properties(session_bus_${case} PROPERTIES TIMEOUT 120)
endforeach()

# A notification service of the test's own that never answers takes dunst's place.
add_test(NAME session_bus_HungServicesHoldNoFrameUp
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/with_session_bus.py --
          $<TARGET_FILE:test_app_notify> --gtest_filter=SessionBus.HungServicesHoldNoFrameUp)
set_tests_properties(session_bus_HungServicesHoldNoFrameUp PROPERTIES TIMEOUT 120)
