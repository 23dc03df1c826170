# Shared build settings and helper functions for every Quorvex target.

find_program(QUORVEX_CCACHE ccache)
if(QUORVEX_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QUORVEX_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QUORVEX_CCACHE})
endif()

# Release builds skip debug info: it doubles compile and link time on small machines.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")

add_library(quorvex_options INTERFACE)
target_compile_options(quorvex_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wshadow=local>
  # GCC has sized deallocation on by default for C++14 and later; clang before 19 needs asking.
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:Clang>>:-fsized-deallocation>
  $<$<COMPILE_LANGUAGE:C>:-Wall>)
target_include_directories(quorvex_options INTERFACE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)

if(QUORVEX_SANITIZE)
  # "undefined" leaves out float-to-integer overflow (an infinite or huge double converted to
  # int), so it is asked for by name, and stops the program like every other check.
  set(_qv_checks address,undefined,float-cast-overflow)
  set(_qv_san -fsanitize=${_qv_checks} -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  target_compile_options(quorvex_options INTERFACE ${_qv_san} -g -O1)
  target_link_options(quorvex_options INTERFACE -fsanitize=${_qv_checks})
endif()

# clang 14's function sanitizer cannot describe coroutine frames (the assembler stops with
# "Cannot represent a difference across sections"), so it is off for the source files that
# use coroutines; every other check, and every other file, keeps it.
function(_quorvex_sanitize_coroutines)
  if(NOT QUORVEX_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  foreach(_qv_src ${ARGN})
    get_filename_component(_qv_path ${_qv_src} ABSOLUTE)
    if(_qv_path MATCHES "\\.(cpp|cc)$" AND EXISTS ${_qv_path})
      file(STRINGS ${_qv_path} _qv_co REGEX "co_(await|yield|return)" LIMIT_COUNT 1)
      if(_qv_co)
        set_property(SOURCE ${_qv_src} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=function)
      endif()
    endif()
  endforeach()
endfunction()

# Every piece of the library is a static, position-independent library that the tests link
# directly; the shared library and the Python module link all of them whole.
define_property(GLOBAL PROPERTY QUORVEX_COMPONENTS BRIEF_DOCS "library parts" FULL_DOCS "library parts")

# quorvex_component(<name> SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
function(quorvex_component name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  _quorvex_sanitize_coroutines(${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC quorvex_options ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY QUORVEX_COMPONENTS ${name})
  if(QUORVEX_FUZZ)
    # Coverage feedback for the fuzzers needs every library instrumented, not just the harness.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# quorvex_test(<name> SOURCES ... LIBS ... [GL] [SERIAL] [CLIPBOARD] [WRAPPER script])  GL tests
# need a display (the test script starts Xvfb); SERIAL tests run alone, for those that drive the
# shared display's real input. With CLIPBOARD the program's tests named "*Clipboard*" never run
# beside another program's: the display's clipboard is one for every window on it. With WRAPPER
# the whole program is one test run through the script (exit 77: skipped).
function(quorvex_test name)
  cmake_parse_arguments(ARG "GL;SERIAL;CLIPBOARD" "WRAPPER" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _quorvex_sanitize_coroutines(${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorvex_options ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE QUORVEX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  set(_props ENVIRONMENT "QUORVEX_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  if(ARG_GL)
    list(APPEND _props LABELS gl)
  endif()
  if(ARG_SERIAL)
    list(APPEND _props RUN_SERIAL TRUE)
  endif()
  if(ARG_WRAPPER)
    add_test(NAME ${name} COMMAND bash ${ARG_WRAPPER} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ${_props} SKIP_RETURN_CODE 77)
  elseif(ARG_CLIPBOARD)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-*Clipboard*"
      PROPERTIES ${_props})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "*Clipboard*"
      PROPERTIES ${_props} RESOURCE_LOCK display_clipboard)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${_props})
  endif()
endfunction()

# quorvex_bench(<name> SOURCES ... LIBS ...)
function(quorvex_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorvex_options ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE QUORVEX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# quorvex_fuzzer(<name> SOURCES ... LIBS ...)  With QUORVEX_FUZZ=ON (clang) a libFuzzer target;
# otherwise the same sources linked with a driver that replays inputs (fuzz/replay), run by CTest
# over the target's seeds in fuzz/seeds/<name>, so that every target keeps compiling and running.
function(quorvex_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _quorvex_sanitize_coroutines(${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorvex_options ${ARG_LIBS})
  if(QUORVEX_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE quorvex_fuzz_replay)
    add_test(NAME ${name}_seeds COMMAND ${name} ${PROJECT_SOURCE_DIR}/fuzz/seeds/${name})
  endif()
  # One target builds every fuzzer and only what they need (scripts/fuzz.sh).
  if(NOT TARGET quorvex_fuzzers)
    add_custom_target(quorvex_fuzzers)
  endif()
  add_dependencies(quorvex_fuzzers ${name})
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
macro(quorvex_add_subfolders)
  file(GLOB _qv_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _qv_children)
  foreach(_qv_child ${_qv_children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_qv_child}/CMakeLists.txt)
      add_subdirectory(${_qv_child})
    endif()
  endforeach()
endmacro()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
