# The core library includes nothing from the layers above it, the window's folders stack in
# their order, and no folders include each other.
add_test(NAME core_layering COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/layering_test.py ${CMAKE_SOURCE_DIR})
add_test(NAME layering_checks COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/layering_checks_test.py)
