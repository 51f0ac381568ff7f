# Whole query runs on the offline test network whose btc_twd quote cannot be taken: the text "0",
# the text "1e308", and the number 1e308, which Binance's quote contradicts. The value history
# gets no wrong total.
foreach(kind zero huge huge_number)
  add_test(NAME bad_btc_twd_${kind}_run
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/netsim/run_with_netsim.py
            --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/bad_btc_twd_${kind}
            --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/query_run --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/eth_unquoted_none
            --fixtures ${CMAKE_SOURCE_DIR}/tests/netsim/fixtures/live
            --expect-exit 0 --
            python3 ${CMAKE_SOURCE_DIR}/tests/window/bad_quote_run_test.py $<TARGET_FILE:ambervane>
            ${CMAKE_SOURCE_DIR}/tests/window/query_data ${CMAKE_BINARY_DIR}/bad_btc_twd_${kind}_run)
  set_tests_properties(bad_btc_twd_${kind}_run PROPERTIES TIMEOUT 300)
endforeach()
