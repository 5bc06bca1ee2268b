# Pointer containers against the standard ones; loading a large character configuration.
brindlemark_add_benchmark(bench_containers SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_containers.cpp LIBS krel_core)
brindlemark_add_benchmark(bench_xml_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_xml_config.cpp LIBS client_config)
