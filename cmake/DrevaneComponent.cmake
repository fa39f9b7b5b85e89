# drevane_component(NAME <target> [THREADS] [DEPS <libs>...] [TEST_DEPS <libs>...])
#
# One library per component folder: public headers in include/, sources in src/ (plus src/posix or
# src/win32 for the platform-specific halves), unit tests in tests/*.cpp (one test binary), and
# libFuzzer targets in fuzz/*.cpp (one binary each, only with DREVANE_FUZZ). Fakes and helpers that
# other components' tests may use live in testing/ (headers in testing/include, sources in
# testing/src, with testing/src/posix or testing/src/win32 for helpers of one system alone): the
# library <target>_testing, never linked into a program. THREADS: the unit tests also run under
# ThreadSanitizer (see cmake/TestPrograms.cmake for when to mark them).
function(drevane_component)
  cmake_parse_arguments(ARG "THREADS" "NAME" "DEPS;TEST_DEPS;TESTING_DEPS" ${ARGN})
  if(WIN32)
    set(os win32)
  else()
    set(os posix)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/src/${os}/*.cpp)

  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                           PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
  add_library(drevane::${ARG_NAME} ALIAS ${ARG_NAME})

  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testing/include)
    file(GLOB testing_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing/src/*.cpp
                                                ${CMAKE_CURRENT_SOURCE_DIR}/testing/src/${os}/*.cpp)
    if(testing_sources)
      add_library(${ARG_NAME}_testing STATIC ${testing_sources})
      target_include_directories(${ARG_NAME}_testing PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/testing/include)
      target_link_libraries(${ARG_NAME}_testing PUBLIC ${ARG_NAME} ${ARG_TESTING_DEPS})
    else()
      add_library(${ARG_NAME}_testing INTERFACE)
      target_include_directories(${ARG_NAME}_testing INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/testing/include)
      target_link_libraries(${ARG_NAME}_testing INTERFACE ${ARG_NAME} ${ARG_TESTING_DEPS})
    endif()
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  set(threads)
  if(ARG_THREADS)
    set(threads THREADS)
  endif()
  drevane_test_program_wanted(tests_wanted ${threads})
  if(DREVANE_TESTS AND tests AND NOT DREVANE_FUZZ AND tests_wanted)
    add_executable(${ARG_NAME}_tests ${tests})
    target_include_directories(${ARG_NAME}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                                         ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${ARG_NAME}_tests PRIVATE ${ARG_NAME} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    if(TARGET ${ARG_NAME}_testing)
      target_link_libraries(${ARG_NAME}_tests PRIVATE ${ARG_NAME}_testing)
    endif()
    # A parameterised case is named by its suite's name generator, never by its value's bytes.
    gtest_discover_tests(${ARG_NAME}_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT 120 LABELS unit)
  endif()

  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  if(DREVANE_FUZZ)
    foreach(fuzzer IN LISTS fuzzers)
      get_filename_component(fuzz_name ${fuzzer} NAME_WE)
      add_executable(fuzz_${fuzz_name} ${fuzzer})
      target_link_libraries(fuzz_${fuzz_name} PRIVATE ${ARG_NAME})
      target_link_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer)
    endforeach()
  endif()
endfunction()
