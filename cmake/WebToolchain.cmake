# The browser build's toolchain: Debian's Emscripten, with the settings every web configure needs.
# Used by the "web" preset (or: emcmake cmake -DCMAKE_TOOLCHAIN_FILE=cmake/WebToolchain.cmake ...).
set(MB_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "Emscripten's install folder")
include(${MB_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Emscripten's JavaScript optimiser (run by every link) finds Debian's node modules only here.
set(MB_WEB_NODE_PATH "/usr/share/nodejs" CACHE PATH "NODE_PATH for Emscripten's link step")
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=${MB_WEB_NODE_PATH} CACHE STRING "")
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${MB_WEB_NODE_PATH} CACHE STRING "")
# Programs built for the web (tests, build-time tools) run under node; this node's own fetch would
# shadow Emscripten's.
find_program(MB_NODE_EXECUTABLE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${MB_NODE_EXECUTABLE};--no-experimental-fetch" CACHE STRING "" FORCE)
