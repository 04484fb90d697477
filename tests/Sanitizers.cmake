# Sanitizer options for every test CTest runs in an MB_SANITIZE build, and for the programs those
# tests start (the headless game, the tools): CTest sets them in its own environment while it reads
# this folder's test list, so each test process and its children inherit them. Options already in
# the caller's environment come last and win.
#
# Leaks: lsan.supp lists the graphics stack's own (driver, EGL, fontconfig); a leak in our code is
# never suppressed. Undefined behaviour stops the test with a stack.

# mb_keep_libraries_loaded(TARGET): for a test that opens a GL context through SDL (see
# support/KeepLibrariesLoaded.cpp); nothing in other builds.
function(mb_keep_libraries_loaded target)
  if(MB_SANITIZE)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/KeepLibrariesLoaded.cpp)
    # Libraries loaded later (Mesa's EGL vendor library) must find this dlclose too.
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
  endif()
endfunction()

if(NOT MB_SANITIZE)
  return()
endif()

set(mb_asan "detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1")
set(mb_lsan "suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0")
set(mb_ubsan "print_stacktrace=1:halt_on_error=1")
set(mb_env_file ${CMAKE_CURRENT_BINARY_DIR}/SanitizerEnvironment.cmake)
file(CONFIGURE OUTPUT ${mb_env_file} CONTENT [=[
set(ENV{ASAN_OPTIONS} "@mb_asan@:$ENV{ASAN_OPTIONS}")
set(ENV{LSAN_OPTIONS} "@mb_lsan@:$ENV{LSAN_OPTIONS}")
set(ENV{UBSAN_OPTIONS} "@mb_ubsan@:$ENV{UBSAN_OPTIONS}")
]=] @ONLY)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${mb_env_file})
