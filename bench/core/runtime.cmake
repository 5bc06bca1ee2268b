# Cost of the program clock, the event queue, pools and text folding.
brindlemark_add_benchmark(bench_core_runtime SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_runtime.cpp LIBS krel_core)
