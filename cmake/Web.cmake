# The browser build (Emscripten, included by the top-level CMakeLists when EMSCRIPTEN is set): the
# header-only libraries from a folder that holds only them, exceptions, and the shims for the older
# C++ library the compiler ships.

# Debian's nlohmann-json and stb are header-only, but their folder /usr/include holds the native C
# library's headers too, which must never reach a wasm compile: a folder of links to just these two.
set(MB_WEB_HEADER_ROOT ${CMAKE_BINARY_DIR}/include-roots/web-third-party)
file(MAKE_DIRECTORY ${MB_WEB_HEADER_ROOT})
foreach(lib nlohmann stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: install nlohmann-json3-dev and libstb-dev (scripts/install-deps.sh)")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${MB_WEB_HEADER_ROOT}/${lib} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${MB_WEB_HEADER_ROOT})
# stb is included by engine files that do not all link the JSON target.
include_directories(SYSTEM ${MB_WEB_HEADER_ROOT})

# Native wasm exceptions (the JavaScript-emulated ones are slower and larger); no -pthread: shared
# memory needs cross-origin isolation headers that ordinary hosting does not send.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

# A release build is optimised for size: the download is what a phone waits for, and -Oz costs no
# frame rate the browser tests can see. After the build type's -O3, so it wins; at the link it also
# sets how hard the wasm optimiser shrinks. (-flto would save another 2%: once it crashed wasm unit
# tests, while other code was being edited; it passes them now, but its cost on a small machine's
# build is not measured yet, so the build leaves it off.)
add_compile_options($<$<CONFIG:Release>:-Oz>)
add_link_options($<$<CONFIG:Release>:-Oz>)

# The C++ library of this Emscripten predates std::bit_cast and floating-point std::to_chars.
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/web/LibcxxShim.h")

# Build-time tools (the sound synthesiser, the atlas baker) run under node and must see the real
# file system. They and the tests link at -O1: nothing downloads them, and the size passes that the
# game's -Oz asks of the linker take a test binary 24 s to link instead of 3.
set(MB_WEB_TOOL_LINK_OPTIONS -sNODERAWFS=1 -sENVIRONMENT=node -O1)

# Test executables run under node (CTest's cross-compiling emulator, from the toolchain) on the real
# file system, and hand main's result back as node's exit code.
set(MB_WEB_TEST_LINK_OPTIONS ${MB_WEB_TOOL_LINK_OPTIONS} -sEXIT_RUNTIME=1)
