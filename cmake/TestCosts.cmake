# The costs of the longest CTest entries. CTest starts the entries of a parallel run
# costliest first, so that a long entry runs beside the short ones instead of
# starting last and holding up the end of the run; an entry named here starts
# before every entry that is not, and those start in the order they were added.
# CTest also learns costs from the runs in a build folder, but a cost set here
# stands over what it learnt, so that a fresh clone's first run is ordered as well.
#
# A row: a regular expression that an entry's whole name matches, then its cost in
# seconds of processor time (user + system) in the sanitizer build, the entry run
# alone; docs/TESTING.md says how it was measured and the limit every entry keeps
# to. The first row an entry matches gives its cost, so a row for one entry comes
# before a row for its whole family. A new entry that takes more than about twenty
# seconds gets a row.
# Read by cmake/TestSuites.cmake when CTest lists the tests.
set(ENGINE_TEST_COSTS
  "rivo\\.PVRTCWorkerThreads/80x44Bpp4Effort2Channels2" 70
  "rivo\\.PVRTCPinnedLayouts/Channels2Variant1Bpp2Effort4Threads.*" 68
  "rivo\\.PVRTCPinnedLayouts/Channels2Variant1Bpp4Effort4Threads.*" 52
  "rivo\\.PVRTCPinnedTestPictures/.*" 46
  "rivo\\.PVRTCWorkerThreads/(80x44|88x36|64x28)Bpp2Effort2" 44
  "rivo\\.PVRTCPinnedLayouts/Channels2Variant1Bpp2Effort3Threads.*" 36
  "rivo\\.PVRTCPinnedBenchmarkCrops/.*" 34
  "Platform\\.GameEndToEnd" 29
  "theoraplayer\\.(TruncatedVideo|DamagedVideo)" 28
  "rivo\\.PVRTCPinnedLayouts/Channels(1|2)Variant1Bpp(2|4)Effort(3|4)Threads.*" 28
  "SceneGraph\\.BinaryModelDamageTest" 24
  "Platform\\.(ProgramExitEndToEnd|ProgramSignalEndToEnd)" 22
)

# engine_test_cost(NAME OUT): the cost of the entry NAME, or an empty OUT when no
# row names it.
function(engine_test_cost name out)
  set(rows ${ENGINE_TEST_COSTS})
  set(cost "")
  while(rows)
    list(POP_FRONT rows pattern value)
    if(name MATCHES "^(${pattern})$")
      set(cost "${value}")
      break()
    endif()
  endwhile()
  set(${out} "${cost}" PARENT_SCOPE)
endfunction()
