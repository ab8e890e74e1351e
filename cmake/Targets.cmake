# The kinds of target that the project has.

# Lets `target`, and what links it, include the headers of the current folder by their path from the
# project's root. No target sees the root itself, so an include against the layering does not compile.
function(rekon_publish_headers target scope)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${folder})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  cmake_path(GET folder PARENT_PATH parent)
  file(MAKE_DIRECTORY ${root}/${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# rekon_library(name STATIC|SHARED SOURCES ... [USES ...] [PRIVATE_USES ...])
# A library that others link. A static one is built into its users and exports nothing from them.
function(rekon_library name kind)
  cmake_parse_arguments(arg "" "" "SOURCES;USES;PRIVATE_USES" ${ARGN})
  add_library(${name} ${kind} ${arg_SOURCES})
  target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE_USES})
  rekon_publish_headers(${name} PUBLIC)
  if(kind STREQUAL STATIC)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  endif()
endfunction()

# Restricts the symbols of a shared library to those named; a name may hold wildcards.
function(rekon_exports target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(CONFIGURE OUTPUT ${script} CONTENT "{ global: ${ARGN}; local: *; };\n")
  target_link_options(${target} PRIVATE LINKER:--version-script=${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# rekon_test(name SOURCES ... [USES ...] [NEEDS ...] [STRESS n] [ENVIRONMENT name=value ...])
# One GoogleTest program, labelled with its folder under tests/. NEEDS names the targets that it
# loads at run time. STRESS runs it once more with a collection at every nth allocation.
function(rekon_test name)
  cmake_parse_arguments(arg "" "STRESS" "SOURCES;USES;NEEDS;ENVIRONMENT" ${ARGN})
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME label)
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_USES} GTest::gmock GTest::gtest_main)
  if(NOT REKON_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)  # Test bodies take long to optimise, for nothing.
  endif()
  rekon_publish_headers(${name} PRIVATE)
  if(arg_NEEDS)
    add_dependencies(${name} ${arg_NEEDS})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS ${label} ENVIRONMENT "${arg_ENVIRONMENT}")
  if(arg_STRESS)
    add_test(NAME ${name}_stress COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}_stress PROPERTIES LABELS ${label}
      ENVIRONMENT "REKON_GC_STRESS=${arg_STRESS};${arg_ENVIRONMENT}")
  endif()
endfunction()

# Has a library enter itself in the registry, through its DllRegisterServer, whenever it is linked.
function(rekon_register target)
  add_dependencies(${target} rekon-register)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND $<TARGET_FILE:rekon-register> $<TARGET_FILE:${target}>)
endfunction()

# rekon_fuzzer(name USES ... [NEEDS ...])
# A libFuzzer program over `name`.cpp in the current folder. NEEDS names the targets that it loads at
# run time.
function(rekon_fuzzer name)
  cmake_parse_arguments(arg "" "" "USES;NEEDS" ${ARGN})
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${arg_USES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  rekon_publish_headers(${name} PRIVATE)
  if(arg_NEEDS)
    add_dependencies(${name} ${arg_NEEDS})
  endif()
endfunction()
