# Clock, pools, random generator, event queue, timers, hashes, sealed data, transliteration.
brindlemark_add_test(core_runtime_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_clock_now.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_random_generator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_pool_allocate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_events_queue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_timers_run.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_sealed_blob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_transliterate_text.cpp
  LIBS krel_core
  LABELS threads
)
