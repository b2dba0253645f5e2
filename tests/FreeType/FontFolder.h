// A game folder whose "font/" holds DejaVu faces under the names a test asks for,
// mounted as the virtual file system's write directory while the object lives.
#pragma once

#include <string>
#include <vector>

#include "Core/Log.h"
#include "FontTestUtil.h"
#include "IO/VirtualFileSystem.h"
#include "Support/TempDir.h"
#include "Support/LogRecorder.h"

namespace fonttest {

class FontFolder {
public:
    FontFolder() {
        freetype::InitFreeTypeLibrary();
        testsupport::LogRecorder::Instance().Take(Log::ERROR);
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
