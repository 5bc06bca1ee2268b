# The XML reader and writer, files, folders and lock files.
brindlemark_add_test(core_foundation_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_xml_writer_reader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_xml_header.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_files_folders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_files_locks_and_saves.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_install_paths.cpp
  LIBS krel_core test_support
  LABELS threads
)
