# What the test programs of the tree share, beyond drevane_component.
#
# Under ThreadSanitizer (DREVANE_SANITIZE=thread) a test program is built and run only when it is
# marked THREADS: drevane_component(... THREADS), or drevane_test_program_wanted(<var> THREADS)
# before a test program of its own. Mark a new test program THREADS when the code it tests or the
# test itself starts a thread (std::jthread, concurrency::start_thread, a library's own thread such
# as SDL's audio callback or libcurl's transfer), or when that code guards state that other threads
# reach (a mutex, an atomic, a channel, a shared slot); leave the mark off only for code that runs
# on the calling thread alone. The other builds, AddressSanitizer with UndefinedBehaviorSanitizer
# among them, keep every test program.

# drevane_test_program_wanted(<result-var> [THREADS]): whether this build has the test program.
function(drevane_test_program_wanted result)
  cmake_parse_arguments(ARG "THREADS" "" "" ${ARGN})
  set(wanted ON)
  if(DREVANE_SANITIZE MATCHES "thread" AND NOT ARG_THREADS)
    set(wanted OFF)
  endif()
  set(${result} ${wanted} PARENT_SCOPE)
endfunction()

# drevane_batch_test_sources(<folder>): with DREVANE_UNITY_TESTS, compiles the sources of every
# test program defined under <folder> (a program linking GoogleTest's main) in batches of eight,
# each batch one translation unit (CMake's unity build). The test files of a program include the same
# heavy headers (GoogleTest, GoogleMock, nlohmann-json, spdlog) and instantiate the same templates:
# batched, these are compiled once per batch, which halves the tests' compile time. Hence the test
# files of one program must not define the same name twice at namespace scope, in an anonymous
# namespace included. Call it once, after every folder is added.
function(drevane_batch_test_sources folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(type STREQUAL "EXECUTABLE" AND "GTest::gtest_main" IN_LIST libraries)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS folders)
    drevane_batch_test_sources(${subfolder})
  endforeach()
endfunction()
