// DejaVu faces for the font tests (Debian's fonts-dejavu-core) and a log sink that
// keeps the warnings the font code writes.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "FreeType/FontReference.h"

namespace fonttest {

inline std::vector<uint8_t> ReadFontBytes(const std::string& name) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

inline std::unique_ptr<freetype::InMemFontReference> OpenDejaVu(
    const std::string& name = "DejaVuSans.ttf") {
    freetype::InitFreeTypeLibrary();
    return freetype::InMemFontReference::Open(ReadFontBytes(name));
}

// Warnings written to the log since the last Take().
class WarningLog : public Log::LogSink {
public:
    static WarningLog& Get() {
        static WarningLog* sink = [] {
            auto* s = new WarningLog();
            Log::Logger::Instance().AddSink(s);  // the log keeps it until exit
            return s;
        }();
        return *sink;
    }
    void Write(Log::Severity severity, const std::string& text) override {
        if (severity == Log::WARN) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(text);
        }
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace fonttest
