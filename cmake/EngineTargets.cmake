# Helpers that turn a folder of sources into a test or benchmark executable.
#
# A test area is a folder tests/<AREA>/ whose *.cpp files (searched recursively)
# become one executable, test_<AREA>, linked with the engine and the test kit in
# tests/Support (its main fails a test on any failed check it did not expect).
# Every GoogleTest suite of the executable is one CTest test named <AREA>.<Suite>,
# run in a process of its own and labelled <AREA>: tests of one suite share a
# process, so a suite must leave global state as it found it, while suites never
# see each other. A new area needs no CMake change: make the folder.

# engine_test_area(AREA)
function(engine_test_area area)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${area}")
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_link_libraries(${target} PRIVATE engine engine_test_support)

  # The suites are listed when CTest runs (the executable may not run at build
  # time without a display), by cmake/TestSuites.cmake.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(EXE \"$<TARGET_FILE:${target}>\")
set(AREA \"${area}\")
set(WORKDIR \"${CMAKE_CURRENT_BINARY_DIR}\")
set(SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
set(LIST_FILE \"${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt\")
include(\"${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
