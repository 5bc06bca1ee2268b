# Loading a large character configuration.
brindlemark_add_benchmark(bench_xml_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_xml_config.cpp LIBS client_config)
