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
