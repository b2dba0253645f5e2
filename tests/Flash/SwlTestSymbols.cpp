/*
 * Implements the reader of the test tag and the SWL fixture. ReadTestSymbol parses one record,
 * counts each successful read and builds a weakly held TestLeaf prototype bound to the library and
 * its directory entry. SwlTest registers the reader under "TEST" in both factory registries for
 * each test, points the file system's write directory at a scratch folder, and undoes both
 * afterwards. Open gives the library a texture callback that logs each requested path and answers
 * a fresh entry the fixture keeps.
 */
#include "SwlTestSymbols.h"

#include "Flash/swl/SwlSymbolFactories.h"
#include "IO/VirtualFileSystem.h"
#include "Support/LogRecorder.h"

namespace swltest {

int& TestSymbolReads() {
    static int reads = 0;
    return reads;
}

IPrototype* ReadTestSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t /*endOffset*/,
                           const std::string& /*name*/, SwlDirectoryEntry& entry) {
    uint32_t width = 0;
    std::string label;
    uint32_t marker = 0;
    // Any short read, or a marker other than kTestSymbolMarker, returns null without counting a
    // read.
    if (!reader.readU32(width) || !reader.readString(label) || !reader.skipPadding() ||
        !reader.readU32(marker) || marker != kTestSymbolMarker) {
        return nullptr;
    }
    ++TestSymbolReads();
    auto* prototype = new CPrototypeWeak<flashtest::TestLeaf>(
        SwlSymbolBinding{&library, &entry.prototype}, static_cast<float>(width), 10.0f);
    prototype->setName(label);
    // The usage is 100 plus the label's length, so label "abc" reports 103.
    entry.memoryUsage = 100 + static_cast<int32_t>(label.size());
    return prototype;
}

float TestObjectWidth(IFlashDisplayObject* object) {
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    // A null target gives the bounds in the object's own space.
    object->getBounds(x1, y1, x2, y2, nullptr);
    return x2 - x1;
}

void SwlTest::SetUp() {
    flashtest::FlashTest::SetUp();
    IO::VirtualFileSystem::Instance().SetWriteDirectory(_dir.Path());
    Swl2SymbolFactories()["TEST"] = &ReadTestSymbol;
    Swl3SymbolFactories()["TEST"] = &ReadTestSymbol;
    TestSymbolReads() = 0;
    testsupport::LogRecorder::Instance().Clear();
}

void SwlTest::TearDown() {
    // The base teardown runs while the reader is still registered, and the reader is removed
    // afterwards.
    flashtest::FlashTest::TearDown();
    Swl2SymbolFactories().erase("TEST");
    Swl3SymbolFactories().erase("TEST");
    IO::VirtualFileSystem::Instance().SetWriteDirectory(".");
}

void SwlTest::Write(const std::string& path, const std::vector<uint8_t>& bytes) const {
    WriteFileBytes(_dir / path, bytes);
}

boost::intrusive_ptr<ISwlLibrary> SwlTest::Open(const std::string& path) {
    return boost::intrusive_ptr<ISwlLibrary>(
        OpenSwlLibrary(path, [this](const std::string& texture) -> FlashTextureEntry& {
            _texturePaths.push_back(texture);
            // A std::list keeps the references handed out earlier valid as more entries are added.
            _textureEntries.emplace_back();
            return _textureEntries.back();
        }));
}

}  // namespace swltest
