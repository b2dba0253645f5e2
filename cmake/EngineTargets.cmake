# Helpers that turn a folder of sources into a test or benchmark executable.
include(GoogleTest OPTIONAL)

# engine_test_area(AREA): tests/<AREA>/*.cpp become the executable test_<AREA>,
# each GoogleTest case a CTest test labelled with the area.
function(engine_test_area area)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${area}")
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_link_libraries(${target} PRIVATE engine engine_test_support)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    # One value per property: a list value would be split on its way through
    # the discovery script and lose all but its first entry.
    PROPERTIES LABELS "${area}"
               ENVIRONMENT "ALSOFT_DRIVERS=null"
               ENVIRONMENT_MODIFICATION "ENGINE_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}")
endfunction()
