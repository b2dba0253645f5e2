# Third-party libraries, all from Debian packages (scripts/install-deps.sh).
# luabind is compiled here from Debian's source package, against Lua 5.1.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec)
# Only the tests' video writer encodes Theora (cmake/TestMedia.cmake).
pkg_check_modules(THEORAENC REQUIRED IMPORTED_TARGET theoraenc)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# Lua's C++ build: a Lua error is a C++ exception there, which unwinds the native frames
# between the raise and the protected call that catches it (include/Core/LuaError.h);
# the C build's longjmp skipped their destructors.
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1-c++)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS thread system filesystem date_time)

set(LUABIND_DIR "${CMAKE_SOURCE_DIR}/third_party/luabind")
if(NOT EXISTS "${LUABIND_DIR}/src/scope.cpp")
  message(FATAL_ERROR "luabind source missing: run scripts/install-deps.sh first")
endif()
file(GLOB LUABIND_SRCS CONFIGURE_DEPENDS "${LUABIND_DIR}/src/*.cpp")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/luabind-gen/luabind/build_information.hpp" CONTENT "#pragma once\n")
# Direct calls of luabind's metamethods, taken past the protected metatables with
# debug.getmetatable, reached memory that is no object: the operator dispatch took
# the left operand for the bound object once no operand's class defines the operator
# (`"text" .. obj` or `1 + obj` ran on a null instance); the instance metatable's
# __index, __newindex and __gc, and every function of a class's metatable (__call,
# __index, __newindex, __tostring, __gc), used argument 1 as their own kind unchecked
# and read the others at places only Lua's own calls fill; and a table given a
# class's metatable passed for a class. Each was a crash, even under pcall. The
# build compiles patched copies of the three sources concerned instead
# (cmake/luabind/metamethod-arguments.patch: such calls raise a Lua error, naming the
# operator and the operand types, or the metamethod, the kind it expects and what it
# got). A second patch, applied after it
# (cmake/luabind/finalizers-and-refused-casts.patch), mends two more ways out of a
# collection or an operator: an instance's "__finalize" ran unprotected inside the
# collection, so its error (a finalizer that raises, a "__finalize" that is no
# function) left through whatever code allocated, and ended the program outside a
# protected call; it now runs protected, its error going to the pcall callback (an
# instance where the two raw reads of its __index find no "__finalize", as most
# classes have none, skips the protected call and the closure it needs). And
# the default __eq and __tostring of a bound object let an exception of the
# object's holder (a display object's value whose object is gone,
# Flash/bindings/DisplayObjectLuaValue.h) leave through Lua's C frames; it is now a
# Lua error. A third (cmake/luabind/lua-errors-as-exceptions.patch) serves Lua's C++
# build: the catch-all that turns a bound function's C++ exception into a Lua error
# would catch Lua's own error and raise "Unknown C++ exception" in its place, and now
# rethrows it unchanged; and the helpers that pop the stack as they go out of scope (stack_pop,
# the index and iterator proxies of objects) leave it alone while an exception
# unwinds, since a Lua error's message is on top of the stack of the call that raised
# it (touserdata and is_class_rep, which every construction runs and where nothing
# raises between push and pop, pop directly instead, sparing that check). The fetched
# source stays untouched: third_party may be shared by several
# checkouts.
find_program(PATCH_PROGRAM patch REQUIRED)
set(LUABIND_PATCHES
  "${CMAKE_SOURCE_DIR}/cmake/luabind/metamethod-arguments.patch"
  "${CMAKE_SOURCE_DIR}/cmake/luabind/finalizers-and-refused-casts.patch"
  "${CMAKE_SOURCE_DIR}/cmake/luabind/lua-errors-as-exceptions.patch")
set(LUABIND_PATCHED_DIR "${CMAKE_BINARY_DIR}/luabind-patched")
# The files the patches change, copied to the same place under LUABIND_PATCHED_DIR:
# the sources replace the fetched ones in the library, and the folder comes before
# the fetched headers in the include path.
set(LUABIND_PATCHED_FILES
  src/object_rep.cpp src/class_rep.cpp src/class_registry.cpp src/exception_handler.cpp
  luabind/detail/stack_utils.hpp luabind/detail/object.hpp)
set(LUABIND_PATCH_ORIGINALS)
set(LUABIND_PATCHED_OUTPUTS)
set(LUABIND_PATCH_COMMANDS)
foreach(file IN LISTS LUABIND_PATCHED_FILES)
  get_filename_component(folder "${LUABIND_PATCHED_DIR}/${file}" DIRECTORY)
  list(APPEND LUABIND_PATCH_ORIGINALS "${LUABIND_DIR}/${file}")
  list(APPEND LUABIND_PATCHED_OUTPUTS "${LUABIND_PATCHED_DIR}/${file}")
  list(APPEND LUABIND_PATCH_COMMANDS
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${LUABIND_DIR}/${file}" "${folder}")
endforeach()
foreach(patch IN LISTS LUABIND_PATCHES)
  list(APPEND LUABIND_PATCH_COMMANDS
    COMMAND "${PATCH_PROGRAM}" --quiet --fuzz=0 --reject-file=- --no-backup-if-mismatch
            -p1 --directory=${LUABIND_PATCHED_DIR} --input=${patch})
endforeach()
add_custom_command(OUTPUT ${LUABIND_PATCHED_OUTPUTS}
  ${LUABIND_PATCH_COMMANDS}
  DEPENDS ${LUABIND_PATCH_ORIGINALS} ${LUABIND_PATCHES}
  COMMENT "Patching luabind's sources and headers (cmake/luabind/)"
  VERBATIM)
list(REMOVE_ITEM LUABIND_SRCS ${LUABIND_PATCH_ORIGINALS})
add_library(luabind STATIC ${LUABIND_SRCS} ${LUABIND_PATCHED_OUTPUTS})
target_include_directories(luabind SYSTEM PUBLIC
  "${LUABIND_PATCHED_DIR}" "${LUABIND_DIR}" "${CMAKE_BINARY_DIR}/luabind-gen")
target_compile_definitions(luabind PUBLIC LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
target_compile_options(luabind PRIVATE -w)
target_link_libraries(luabind PUBLIC PkgConfig::LUA51 Boost::headers)

# One interface target that carries every dependency of the engine.
add_library(engine_deps INTERFACE)
target_link_libraries(engine_deps INTERFACE
  luabind PkgConfig::LUA51
  Boost::thread Boost::system Boost::filesystem Boost::date_time Boost::headers
  PkgConfig::ZLIB PkgConfig::MINIZIP PkgConfig::PNG PkgConfig::JPEG PkgConfig::WEBP
  PkgConfig::VORBIS PkgConfig::THEORA PkgConfig::FREETYPE
  PkgConfig::OPENAL PkgConfig::EGL PkgConfig::GLES2 PkgConfig::X11 PkgConfig::XCB
  Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(engine_deps INTERFACE BOOST_BIND_GLOBAL_PLACEHOLDERS)
