// A game folder whose "font/" holds DejaVu faces under the names a test asks for,
// mounted as the virtual file system's write directory while the object lives; and a
// log sink that keeps error messages.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "FontTestUtil.h"
#include "IO/VirtualFileSystem.h"
#include "Support/TempDir.h"

namespace fonttest {

// Error messages written to the log since the last Take().
class ErrorLog : public Log::LogSink {
public:
    static ErrorLog& Get() {
        static ErrorLog* sink = [] {
            auto* s = new ErrorLog();
            Log::Logger::Instance().AddSink(s);  // the log keeps it until exit
            return s;
        }();
        return *sink;
    }
    void Write(Log::Severity severity, const std::string& text) override {
        if (severity == Log::ERROR) {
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

class FontFolder {
public:
    FontFolder() {
        freetype::InitFreeTypeLibrary();
        ErrorLog::Get().Take();
        IO::VirtualFileSystem::Instance().SetWriteDirectory(dir.Path());
    }
    ~FontFolder() { IO::VirtualFileSystem::Instance().SetWriteDirectory("."); }

    // Writes the DejaVu face as "font/<fileName>".
    void Add(const std::string& fileName, const std::string& dejaVu = "DejaVuSans.ttf") {
        const std::vector<uint8_t> bytes = ReadFontBytes(dejaVu);
        dir.Write("font/" + fileName, std::string(bytes.begin(), bytes.end()));
    }

    testsupport::TempDir dir;
};

}  // namespace fonttest
