brindlemark_add_test(test_logging_and_text
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_string_buffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_text_utils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_encoding.cpp
  LIBS krel_core test_support
  LABELS threads
)
