# Warning flags for every target of ours (mb_warnings), errors with MB_WERROR.
add_library(mb_warnings INTERFACE)
target_compile_options(mb_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
                                             -Wno-missing-field-initializers)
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
