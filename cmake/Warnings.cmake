# Warning flags for every target of ours (mb_warnings), errors with MB_WERROR.
add_library(mb_warnings INTERFACE)
if(EMSCRIPTEN)
  # The browser build's clang knows no -Wshadow=local (the native build checks shadowing), and warns
  # that its std::experimental coroutines, the only ones its C++ library has, are deprecated.
  target_compile_options(mb_warnings INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                               -Wno-missing-field-initializers -Wno-deprecated-experimental-coroutine)
else()
  target_compile_options(mb_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
                                               -Wno-missing-field-initializers)
endif()
# g++ 12 reports -Wrestrict on ordinary std::string appends at -O2 (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(mb_warnings INTERFACE -Wno-restrict)
endif()
if(MB_WERROR)
  target_compile_options(mb_warnings INTERFACE -Werror)
endif()
if(MB_SANITIZE)
  target_compile_options(mb_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(mb_warnings INTERFACE -fsanitize=address,undefined)
endif()

# How much debug information our targets carry. FULL keeps the build type's own (-g for
# RelWithDebInfo); LINES keeps line tables only, compressed (sanitizer and fuzz reports still name
# file and line); NONE drops it. Every test binary links the whole engine and game, so with full
# debug information the test build takes about 4 GB of disk, without it about 200 MB: the test
# command builds with NONE. These options come after the build type's flags, so they win.
set(MB_DEBUG_INFO "FULL" CACHE STRING "Debug information: FULL, LINES or NONE")
set_property(CACHE MB_DEBUG_INFO PROPERTY STRINGS FULL LINES NONE)
if(MB_DEBUG_INFO STREQUAL "NONE")
  target_compile_options(mb_warnings INTERFACE -g0)
elseif(MB_DEBUG_INFO STREQUAL "LINES")
  target_compile_options(mb_warnings INTERFACE -g1 -gz)
  target_link_options(mb_warnings INTERFACE -gz)
elseif(NOT MB_DEBUG_INFO STREQUAL "FULL")
  message(FATAL_ERROR "MB_DEBUG_INFO is '${MB_DEBUG_INFO}': use FULL, LINES or NONE")
endif()
