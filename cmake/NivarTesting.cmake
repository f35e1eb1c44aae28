# One GoogleTest executable per call; CTest runs each test case in its own process.
function(nivar_test name)
  if(NOT NIVAR_BUILD_TESTS)
    return()
  endif()
  # SERIAL: the cases play the whole engine against scripted input: one at a time, with a longer
  # time limit, while other tests run beside them.
  cmake_parse_arguments(A "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE NIVAR_BIN_DIR="${NIVAR_OUT}"
    NIVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  nivar_warnings(${name})
  include(GoogleTest)
  set(environment "")
  if(NIVAR_SANITIZE)
    # Child processes (the engine run by end-to-end tests) inherit it too.
    set(environment ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan_suppressions.txt")
  endif()
  set(serial TIMEOUT 300)
  if(A_SERIAL)
    set(serial RESOURCE_LOCK engine_play TIMEOUT 900)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ${environment} ${serial})
endfunction()

# One Google Benchmark executable per call.
function(nivar_bench name)
  if(NOT NIVAR_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  nivar_warnings(${name})
endfunction()
