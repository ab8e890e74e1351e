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

if(REKON_SANITIZE)
  set(CMAKE_CXX_FLAGS_RELEASE "-O1 -g1")
  set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  add_compile_options(${sanitizers} -fno-omit-frame-pointer)
  add_compile_options(--param=asan-use-after-return=0)  # Locals stay where the collector looks.
  add_link_options(${sanitizers})
endif()

if(REKON_FUZZ)
  # Every library is instrumented for coverage, so that the fuzzers can find their way into it.
  set(CMAKE_CXX_FLAGS_RELEASE "-O1 -g1")
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${sanitizers} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
  add_compile_options(-fsanitize-address-use-after-return=never)  # Locals stay where the collector looks.
  add_link_options(${sanitizers})
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(gc REQUIRED IMPORTED_TARGET bdw-gc)
