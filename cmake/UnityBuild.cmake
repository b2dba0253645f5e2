# Batched compilation of each target's sources (a unity build).
#
# Most of the compile time of a sanitized build is spent on code that every file
# instantiates again (the standard library, Boost, luabind, GoogleTest): compiled in
# batches, it is compiled once per batch. Files of one target may therefore share a
# translation unit: a file-scope name (also in an anonymous namespace) that two
# files of one target define is a compile error, and is fixed by sharing the helper
# (tests/Support) or naming it for its file, never by excluding the file.
#
# The one exception is a file that includes X11's headers: they define macros with
# everyday names (KeyPress, None, Status, Bool) that would rewrite the code of the
# files after it in the batch, so such a file is compiled alone.
include_guard(GLOBAL)

option(ENGINE_UNITY_BUILD "Compile each target's sources in batches of files" ON)

if(ENGINE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 12)
  # A class of one file that uses that file's anonymous namespace looks, to the
  # compiler, like a header's class doing so once the file is part of a batch.
  add_compile_options(-Wno-subobject-linkage)
endif()

# engine_compile_x11_files_alone(SOURCE...): keeps the given sources that include
# X11 headers (directly or through the platform layer's X11Support.h) out of the
# batches. Call it from the directory that adds the target.
function(engine_compile_x11_files_alone)
  foreach(src IN LISTS ARGN)
    file(STRINGS "${src}" x11_includes REGEX "^#include [<\"](X11/|X11Support\\.h)")
    if(x11_includes)
      set_source_files_properties("${src}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
