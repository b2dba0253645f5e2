# Helpers that turn a folder of sources into a test or benchmark executable.
#
# A test area is a folder tests/<AREA>/ whose *.cpp files (searched recursively)
# become one executable, test_<AREA>, linked with the engine and the test kit in
# tests/Support (its main fails a test on any failed check it did not expect). The
# codec's area, tests/rivo, links the codec alone (tests/CMakeLists.txt). Programs
# that an area's tests start sit in its programs/ folder, outside the executable,
# and tests/CMakeLists.txt builds them.
# Every GoogleTest suite of the executable is one CTest test named <AREA>.<Suite>,
# run in a process of its own and labelled <AREA>: tests of one suite share a
# process, so a suite must leave global state as it found it, while suites never
# see each other. A new area needs no CMake change: make the folder.
#
# An area holds the tests of one subsystem (a folder of src/) or of one part of
# Core (App, Screen, Script, ResourceFactory, ...), whatever other subsystems
# those tests draw on; Architecture holds the layer map, which reads the tree
# itself. What tests share goes where its users can reach it:
# - a helper that more than one area needs lives once in tests/Support (namespace
#   testsupport), is built into engine_test_support and is included as
#   "Support/<Name>.h": the test main and report and log recorders, temporary
#   folders and waits, the headless GL device with its pixel and texel read-backs
#   (HeadlessGL.h) and the drawing fixture on it (DrawFixture.h), zip archives,
#   Lua globals read by tests (LuaGlobals.h);
# - a fixture that only one area needs stays in that area, next to its tests
#   (tests/Render/ImageFixtures.h, tests/Script/ScriptFixture.h, ...); once a
#   second area would copy it, it moves to tests/Support instead.
# A large area keeps its tests in sub-folders that mirror its source folder
# (tests/Flash/core, tests/Flash/fquery/ui, ...; still one area and one
# executable); a helper of one sub-folder sits in it, and the helpers that several
# sub-folders share sit at the area's top, included as "<AREA>/<Name>.h"
# ("Flash/FlashTestObjects.h").
# Test data is made by the tests, or committed as small files of our own in a
# data/ folder of the area (tests/Script/data).

# engine_test_area(AREA)
function(engine_test_area area)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp")
  file(GLOB_RECURSE programs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${area}/programs/*.cpp")
  if(programs)
    list(REMOVE_ITEM srcs ${programs})
  endif()
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${area}")
  engine_compile_x11_files_alone(${srcs})
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_link_libraries(${target} PRIVATE engine engine_test_support)
  target_precompile_headers(${target} REUSE_FROM engine_test_support)
  engine_test_suites(${target} ${area})
endfunction()

# engine_test_suites(TARGET AREA): registers every GoogleTest suite of the test
# executable TARGET as the CTest test <AREA>.<Suite>. The suites are listed when
# CTest runs (the executable may not run at build time without a display), by
# cmake/TestSuites.cmake.
function(engine_test_suites target area)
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
