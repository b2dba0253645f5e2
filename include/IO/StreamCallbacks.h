// Plain-function callbacks that let C decoders (minizip, the Ogg reader) drive an
// engine stream given to them as an opaque pointer.
#pragma once

namespace IO {

// The position of the stream from its Tell. stream must point to an IO::InputStream;
// the second pointer is ignored (minizip passes its own file handle there).
long TellCallback(void* stream, void* unused);

}  // namespace IO
