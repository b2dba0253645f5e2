// Stream callbacks for C decoders.
#include "IO/StreamCallbacks.h"

#include "IO/Stream.h"

namespace IO {

long TellCallback(void* stream, void* /*unused*/) {
    return static_cast<InputStream*>(stream)->Tell();
}

}  // namespace IO
