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

// Messages of one severity written to the log since the last Take().
template <Log::Severity kSeverity>
class SeverityLog : public Log::LogSink {
public:
    static SeverityLog& Get() {
        static SeverityLog* sink = [] {
            auto* s = new SeverityLog();
            Log::Logger::Instance().AddSink(s);  // the log keeps it until exit
            return s;
        }();
        return *sink;
    }
    void Write(Log::Severity severity, const std::string& text) override {
        if (severity == kSeverity) {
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
    // True when a message taken now contains the text.
    bool Has(const std::string& part) {
        for (const std::string& line : Take()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

using WarningLog = SeverityLog<Log::WARN>;
using ErrorLog = SeverityLog<Log::ERROR>;

}  // namespace fonttest
