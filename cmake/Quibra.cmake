# One static library per source folder; sources are picked up from the folder itself.
#   quibra_library(<name> [DEPS <targets...>])
function(quibra_library name)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs)
    # A folder whose sources have not landed yet still gives a target its dependents can link.
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${srcs} "")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${Q_DEPS})
endfunction()

# QUIBRA_SOURCE_DIR for tests and benchmarks: a call into one generated file, so that no other compile line
# carries the checkout's path and the compiler cache serves every clone of the project alike.
function(quibra_source_dir target)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${target}_source_dir.cpp)
  file(CONFIGURE OUTPUT ${gen} CONTENT "extern \"C\" const char* quibra_source_dir() { return \"${PROJECT_SOURCE_DIR}\"; }\n")
  target_sources(${target} PRIVATE ${gen})
  target_compile_definitions(${target} PRIVATE "QUIBRA_SOURCE_DIR=quibra_source_dir()")
  target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/SourceDir.h)
endfunction()

# One GoogleTest executable per test folder.
#   quibra_test(<name> [DEPS <targets...>] [LABELS <labels...>] [TIMEOUT <seconds>])
function(quibra_test name)
  cmake_parse_arguments(Q "" "TIMEOUT" "DEPS;LABELS" ${ARGN})
  if(NOT Q_TIMEOUT)
    set(Q_TIMEOUT 300)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${Q_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  quibra_source_dir(test_${name})
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${name};${Q_LABELS}" TIMEOUT ${Q_TIMEOUT})
endfunction()

# One benchmark executable per file in a bench folder: bench_<file name>.
#   quibra_benchmarks(DEPS <targets...>)
function(quibra_benchmarks)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src ${srcs})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(bench_${stem} ${src})
    target_include_directories(bench_${stem} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(bench_${stem} PRIVATE ${Q_DEPS} benchmark::benchmark)
    quibra_source_dir(bench_${stem})
  endforeach()
endfunction()

# Precompiled headers (QUIBRA_PCH; CI turns it on with clang). Parsing the standard library, JSON and GoogleTest
# headers is a large part of each file's compile time; here they are parsed once per build: once for the libraries
# and programs, once with the test framework for the test executables (the libraries never see its macros). Only
# third-party headers go in, so editing one of our headers rebuilds what includes it and nothing more.
set(QUIBRA_PCH_HEADERS
  <algorithm> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstdio> <cstdlib> <cstring> <deque>
  <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread>
  <unordered_map> <utility> <vector> <nlohmann/json.hpp>)
set(QUIBRA_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# The compiler cache keeps serving files built with a precompiled header in every clone: a file names the header
# only by its path relative to the build folder, and the cache identifies the header by a checksum of its inputs
# (<pch>.sum, with CCACHE_PCH_EXTSUM=1) rather than by its bytes, which hold the clone's own paths.
macro(quibra_pch_options)
  if(QUIBRA_PCH AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(STATUS "QUIBRA_PCH needs clang; building without precompiled headers")
    set(QUIBRA_PCH OFF)
  endif()
  if(QUIBRA_PCH)
    add_compile_options(-Xclang -fno-pch-timestamp)
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
  endif()
endmacro()

function(quibra_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    quibra_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# One target that owns a precompiled header, and the checksum the compiler cache reads for it: the compiler, the
# flags and the preprocessed text of the headers (so a changed system header changes it).
function(quibra_pch_owner name)
  cmake_parse_arguments(Q "" "" "HEADERS;DEFINES;DEPS" ${ARGN})
  set(src ${PROJECT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "")
  add_library(${name} OBJECT ${src})
  target_precompile_headers(${name} PRIVATE ${Q_HEADERS})
  target_compile_definitions(${name} PRIVATE ${Q_DEFINES})
  target_link_libraries(${name} PRIVATE ${Q_DEPS})

  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  get_directory_property(options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  list(APPEND flags ${options} -std=c++${CMAKE_CXX_STANDARD})
  foreach(d ${Q_DEFINES})
    list(APPEND flags -D${d})
  endforeach()
  set(text "")
  foreach(h ${Q_HEADERS})
    string(APPEND text "#include ${h}\n")
  endforeach()
  set(probe ${PROJECT_BINARY_DIR}/${name}_probe.hxx)
  file(WRITE ${probe} "${text}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -E -P -x c++ ${probe}
                  OUTPUT_VARIABLE preprocessed RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot preprocess the headers of ${name}")
  endif()
  string(SHA256 sum "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${flags}\n${text}\n${preprocessed}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.pch.sum CONTENT "${sum}\n")
endfunction()

function(quibra_precompile_headers)
  if(NOT QUIBRA_PCH)
    return()
  endif()
  quibra_collect_targets(${PROJECT_SOURCE_DIR} targets)
  quibra_pch_owner(quibra_pch_code HEADERS ${QUIBRA_PCH_HEADERS})
  quibra_pch_owner(quibra_pch_tests HEADERS ${QUIBRA_PCH_HEADERS} ${QUIBRA_PCH_TEST_HEADERS}
                   DEFINES GTEST_HAS_PTHREAD=1)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    if(target MATCHES "^fuzz_")
      continue() # built with the fuzzer's own flags
    elseif(target MATCHES "^test_")
      target_precompile_headers(${target} REUSE_FROM quibra_pch_tests)
    else()
      target_precompile_headers(${target} REUSE_FROM quibra_pch_code)
    endif()
  endforeach()
endfunction()
