# The fuzz build (configure preset "fuzz"): clang, libFuzzer, AddressSanitizer and UBSan. Every
# library of this build is instrumented for coverage; only the targets in tests/fuzz link the
# fuzzer's main. Undefined behaviour aborts, so the fuzzer keeps the input that caused it.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "MB_FUZZ needs clang for libFuzzer (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()
set(MB_BUILD_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(MB_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(MB_FUZZ_SANITIZERS "address,undefined")
add_compile_options(-fsanitize=fuzzer-no-link,${MB_FUZZ_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer
                    # cmake/Warnings.cmake carries g++-only flags that clang would warn about on every file.
                    -Wno-unknown-warning-option)
add_link_options(-fsanitize=${MB_FUZZ_SANITIZERS})
