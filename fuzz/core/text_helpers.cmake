brindlemark_add_fuzzer(fuzz_text_helpers SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_text_helpers.cpp LIBS krel_core)
