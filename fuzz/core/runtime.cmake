# Sealed blobs and the UTF-8 transliteration decoder.
brindlemark_add_fuzzer(fuzz_sealed_blob SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sealed_blob.cpp LIBS krel_core)
brindlemark_add_fuzzer(fuzz_transliterate SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_transliterate.cpp LIBS krel_core)
