// Captures the PVRTC codec's messages while alive: the codec's message stream is
// a memory stream, and null again afterwards.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "rivo/CodecMessages.h"

namespace pvrtctest {

class MessageCapture {
public:
    MessageCapture() : stream_(open_memstream(&text_, &size_)) { SetMessageStream(stream_); }
    ~MessageCapture() {
        SetMessageStream(nullptr);
        std::fclose(stream_);
        std::free(text_);
    }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::string Text() {
        std::fflush(stream_);
        return std::string(text_, size_);
    }

private:
    char* text_ = nullptr;
    size_t size_ = 0;
    std::FILE* stream_;
};

}  // namespace pvrtctest
