# Run by CTest, not by the build: registers one CTest test per GoogleTest suite of
# one test executable. A process per suite keeps the start-up cost of a sanitized,
# Mesa-loading test process to a couple of hundred per run (rather than one per
# test case), while a suite still starts from a fresh process.
#
# Expects: EXE (the test executable), AREA (its test area, the tests' label and
# name prefix), WORKDIR, SOURCE_DIR and LIST_FILE (where the suite list is kept
# between runs; listed again only when the executable is newer). The costs of the
# longest entries, by which CTest orders a parallel run, come from
# cmake/TestCosts.cmake.
if(NOT EXISTS "${EXE}")
  # Not built: one test that fails and says so, rather than silently fewer tests.
  add_test("${AREA}.NOT_BUILT" "${EXE}")
  return()
endif()

if(NOT EXISTS "${LIST_FILE}" OR "${EXE}" IS_NEWER_THAN "${LIST_FILE}")
  execute_process(
    COMMAND "${EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKDIR}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result
    ERROR_QUIET)
  if(NOT result EQUAL 0)
    add_test("${AREA}.LIST_FAILED" "${EXE}" --gtest_list_tests)
    return()
  endif()
  # Suite lines start in the first column and end with a dot; a typed or
  # parameterised suite adds a comment after it ("Suite.  # TypeParam = int").
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${LIST_FILE}" "${suites}")
endif()

include("${SOURCE_DIR}/cmake/TestCosts.cmake")

file(READ "${LIST_FILE}" suites)
foreach(suite IN LISTS suites)
  set(name "${AREA}.${suite}")
  add_test("${name}" "${EXE}" "--gtest_filter=${suite}.*" --gtest_brief=1)
  set_tests_properties("${name}" PROPERTIES
    LABELS "${AREA}"
    WORKING_DIRECTORY "${WORKDIR}"
    ENVIRONMENT "ALSOFT_DRIVERS=null;ENGINE_SOURCE_DIR=${SOURCE_DIR}")
  engine_test_cost("${name}" cost)
  if(cost)
    set_tests_properties("${name}" PROPERTIES COST "${cost}")
  endif()
endforeach()
