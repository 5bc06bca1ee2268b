# One way to declare libraries, tests, benchmarks and fuzz targets, so every folder reads alike.
include_guard(GLOBAL)

# brindlemark_add_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Headers are included as "<folder>/<file>.h" from the source root.
function(brindlemark_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(BRINDLEMARK_LIBFUZZER AND NOT name MATCHES "_wx$|^client_shell$")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# brindlemark_add_test(name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable; each test case becomes its own CTest test. Label a test "threads"
# when it runs more than one thread: the ThreadSanitizer pass builds and runs exactly those.
function(brindlemark_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Test code is most of a build's compile time, nearly all of it code generation for the test
  # framework's macros: without optimisation it takes a third of the time. The code under test,
  # in the libraries, keeps the tree's optimisation.
  target_compile_options(${name} PRIVATE -O0)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS};unit" TIMEOUT 120)
  if("threads" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY BRINDLEMARK_THREADED_TESTS ${name})
  endif()
endfunction()

# brindlemark_add_benchmark(name SOURCES ... LIBS ...)
function(brindlemark_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# brindlemark_add_fuzzer(name SOURCES ... LIBS ...)
# With BRINDLEMARK_FUZZ: a libFuzzer binary, run for BRINDLEMARK_FUZZ_SECONDS as a test,
# starting from fuzz/corpus/<name> when that folder exists.
# Without it: the same entry point linked to a replay driver that feeds the corpus files and a
# fixed set of generated inputs, so the ordinary test run keeps the target compiling and honest.
# The test command's sanitizer tree (BRINDLEMARK_LIBFUZZER) builds the libFuzzer binaries: each
# starts from its corpus and mutates it under ASan+UBSan, which is what the replay would do there.
function(brindlemark_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(BRINDLEMARK_FUZZ OR BRINDLEMARK_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_BINARY_DIR}/fuzz/work_${name})
    set(seed_args "")
    if(EXISTS ${corpus})
      set(seed_args ${corpus})
    endif()
    add_test(NAME fuzz.${name}
      COMMAND ${CMAKE_COMMAND} -E env
              sh -c "mkdir -p '${work}' && exec \"$0\" -max_total_time=${BRINDLEMARK_FUZZ_SECONDS} -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix='${work}/' '${work}' $1"
              $<TARGET_FILE:${name}> "${seed_args}")
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME replay.${name} COMMAND ${name} ${corpus})
    set_tests_properties(replay.${name} PROPERTIES LABELS "unit;replay" TIMEOUT 300)
  endif()
endfunction()
