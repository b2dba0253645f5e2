# The media the tests and benchmarks make for themselves: a sine tone, small Ogg
# Theora videos with or without Vorbis sound, and a video data source over memory.
# A library of its own (not the test support, which carries the test main), so the
# benchmarks can make their fixtures with it too.
include_guard(GLOBAL)
set(TEST_MEDIA_SOURCES
  "${CMAKE_SOURCE_DIR}/tests/Support/Tone.cpp"
  "${CMAKE_SOURCE_DIR}/tests/Support/VideoWriter.cpp"
  "${CMAKE_SOURCE_DIR}/tests/Support/MemoryDataSource.cpp")
add_library(engine_test_media STATIC ${TEST_MEDIA_SOURCES})
target_include_directories(engine_test_media PUBLIC "${CMAKE_SOURCE_DIR}/tests")
target_compile_options(engine_test_media PRIVATE -Wall -Wextra)
target_link_libraries(engine_test_media PUBLIC engine PkgConfig::VORBISENC PkgConfig::THEORAENC)
