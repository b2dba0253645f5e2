// The one FreeType library handle (see FreeType/FreeTypeLibrary.h).
//
// The library is never closed: font faces cached until exit hold on to it, and
// static destructors run in no order that would let it outlive them.
#include "FreeType/FreeTypeLibrary.h"

#include "Utils/Checks.h"

namespace freetype {

namespace {

FT_Library _library = nullptr;

}  // namespace

void InitFreeTypeLibrary() {
    if (_library != nullptr) {
        return;
    }
    FT_Error error = FT_Init_FreeType(&_library);
    Assert(error == 0);
    if (error != 0) {
        _library = nullptr;
    }
}

FT_Library GetFreeTypeLibrary() {
    return _library;
}

}  // namespace freetype
