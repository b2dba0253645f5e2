// The test tag "TEST" of the SWL tests: a symbol whose record is a u32 width, a
// NUL-terminated label, padding to 4 and a marker, and whose prototype is a
// TestLeaf of that width named by the label. Real tags come with their symbol
// kinds; this one lets the library and registry tests run without them.
//
// SwlTest gives each test a scratch folder as the file system's write directory,
// the test tag in both tag registries, and the log recorder.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "FlashTestObjects.h"
#include "Flash/swl/SwlLibrary.h"
#include "Support/TempDir.h"
#include "SwlWriter.h"

namespace swltest {

constexpr uint32_t kTestSymbolMarker = 0x4d41524b;

// The test tag's symbols read from files so far.
int& TestSymbolReads();

IPrototype* ReadTestSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                           const std::string& name, SwlDirectoryEntry& entry);

// The width of a test symbol's object (its bounds).
float TestObjectWidth(IFlashDisplayObject* object);

class SwlTest : public flashtest::FlashTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the scratch folder (a path relative to it).
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) const;
    void Write(const std::string& path, const SwlFileSpec& spec) const {
        Write(path, WriteSwl(spec));
    }
    // Opens a library with a callback that records the texture paths it is asked
    // for and answers entries kept by the fixture; null stays null.
    boost::intrusive_ptr<ISwlLibrary> Open(const std::string& path);

    testsupport::TempDir _dir;
    std::vector<std::string> _texturePaths;
    std::list<FlashTextureEntry> _textureEntries;
};

}  // namespace swltest
