# The core library includes nothing from the layers above it.
add_test(NAME core_layering COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/layering_test.py ${CMAKE_SOURCE_DIR})
