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
