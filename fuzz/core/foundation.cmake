# The XML reader (configuration files may be damaged or edited by hand).
brindlemark_add_fuzzer(fuzz_xml_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_xml_reader.cpp LIBS krel_core)
