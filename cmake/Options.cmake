# How everything is compiled, and where it goes.

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELEASE -O2)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)  # A build tree can be moved.

add_compile_options(-Wall -Wextra -Werror -fno-semantic-interposition -fno-plt)
# A folded expression must give the same bits as an interpreted one, so no fused multiply-add.
add_compile_options(-ffp-contract=off)

# The fuzzers run under the same sanitizers as the sanitized tests, and every library is also
# instrumented for coverage, so that the fuzzers can find their way into it.
if(REKON_SANITIZE OR REKON_FUZZ)
  set(CMAKE_CXX_FLAGS_RELEASE "-O1 -g1")
  set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  add_compile_options(${sanitizers} -fno-omit-frame-pointer)
  # Locals stay where the collector looks.
  add_compile_options($<IF:$<CXX_COMPILER_ID:Clang>,-fsanitize-address-use-after-return=never,--param=asan-use-after-return=0>)
  add_link_options(${sanitizers})
endif()
if(REKON_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(gc REQUIRED IMPORTED_TARGET bdw-gc)
