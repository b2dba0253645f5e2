// The SWL library registry: sources and source folders, object paths, textures
// shared between libraries, cleanup with its unloads and log lines, missing files
// and hostile texture names. Textures load through the real device (a pbuffer).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Core/ResourceManager.h"
#include "Flash/SwlTestSymbols.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Render/Texture.h"
#include "Support/HeadlessGL.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

namespace swltest {
namespace {

using testsupport::LogRecorder;

// Each symbol's record is the test record labelled with the symbol's own name, so a created
// object's name shows which symbol it came from. The texture names are used only by version 3.
SwlFileSpec TestLibrarySpec(uint32_t version, std::vector<std::string> symbols,
                            std::vector<std::string> textures = {}) {
    SwlFileSpec spec;
    spec.version = version;
    for (const std::string& name : symbols) {
        SwlSymbolSpec symbol;
        symbol.name = name;
        symbol.record = TestSymbolRecord(4, name);
        spec.symbols.push_back(symbol);
    }
    spec.textures = std::move(textures);
    return spec;
}

// Keeps, in order, the log lines that contain the fragment, so a test can pick its lines out of
// everything logged.
std::vector<std::string> LinesContaining(const std::vector<std::string>& lines,
                                         const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

class FlashResourceManagerTest : public SwlTest {
protected:
    void SetUp() override {
        SwlTest::SetUp();
        // The 16x16 headless device is bound before the registry is built, so textures can load.
        ASSERT_NO_FATAL_FAILURE(testsupport::BindHeadlessDevice(16, 16));
        _manager.reset(new Flash::FlashResourceManager());
    }
    void TearDown() override {
        // Unloads every library nothing holds, ending the uses of their textures.
        _manager->cleanup();
        _manager.reset();
        // Removing every texture from the global ResourceManager keeps a texture from this test
        // from being found by name in the next one.
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::Texture));
        SwlTest::TearDown();
        testsupport::GLDevice().ReleaseWindowGL();
        // The log is cleared last, so lines from teardown do not reach the next test.
        LogRecorder::Instance().Clear();
    }

    std::unique_ptr<Flash::FlashResourceManager> _manager;
};

TEST_F(FlashResourceManagerTest, SourcesAndSourceFoldersNameTheLibraryFiles) {
    _manager->addSource("first/menu", "menu");
    // A second source with the same name is ignored; the first file stays.
    _manager->addSource("second/menu", "menu");
    ASSERT_NE(_manager->findRecord("menu"), nullptr);
    EXPECT_EQ(_manager->findRecord("menu")->getFilePath(), "first/menu");
    EXPECT_EQ(_manager->findRecord("menu")->getLibrary(), nullptr);  // not opened yet

    // Unknown names without a source folder: null, no message.
    EXPECT_EQ(_manager->getLibrary("hud"), nullptr);
    EXPECT_EQ(_manager->findRecord("hud"), nullptr);

    Write("ui/hud.swl", TestLibrarySpec(3, {"button", "b.c"}));
    Write("ui/hud.png", SmallPng(4, 2));
    // Both folder spellings are tried. Without a trailing slash the registry joins with a
    // backslash, giving "ui\\hud"; with one it keeps "ui/hud".
    for (const std::string& folder : {std::string("ui"), std::string("ui/")}) {
        SCOPED_TRACE(folder);
        // A fresh manager for each spelling stops the record made by the first spelling from
        // answering the second.
        Flash::FlashResourceManager manager;
        manager.setSourcePath(folder);
        IFlashDisplayObject* button = manager.createObject("hud.button");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), "button");
        EXPECT_EQ(button->getParent(), nullptr);
        EXPECT_EQ(manager.findRecord("hud")->getFilePath(), folder == "ui" ? "ui\\hud" : "ui/hud");
        // The first dot splits: library hud, symbol b.c.
        IFlashDisplayObject* dotted = manager.createObject("hud.b.c");
        ASSERT_NE(dotted, nullptr);
        EXPECT_EQ(dotted->getName(), "b.c");
        EXPECT_EQ(manager.createObject("hud.missing"), nullptr);
    }
    // No error was logged, not even for hud.missing, which only returned null.
    EXPECT_TRUE(LogRecorder::Instance().Take(Log::ERROR).empty());
}

TEST_F(FlashResourceManagerTest, APathWithoutADotFailsItsCheckAndGoesOn) {
    Write("whole.swl", TestLibrarySpec(3, {"whole"}));
    _manager->addSource("whole", "whole");
    testsupport::ReportRecorder reports;
    // The whole path is library and symbol name.
    IFlashDisplayObject* object = _manager->createObject("whole");
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().title, "Path must be in form 'resource.clip'");
    EXPECT_EQ(reports.Last().message, "splitPos != std::string::npos");
    EXPECT_NE(reports.Last().file.find("src/Flash/bindings/FlashResourceManager"),
              std::string::npos);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getName(), "whole");
    // A second undotted path reports again. It gives null because no library "nothing" exists.
    EXPECT_EQ(_manager->createObject("nothing"), nullptr);
    EXPECT_EQ(reports.Count(), 2u);
}

TEST_F(FlashResourceManagerTest, AMissingLibraryFileIsAnErrorAndNull) {
    _manager->addSource("nowhere/ghost", "ghost");
    EXPECT_EQ(_manager->getLibrary("ghost"), nullptr);
    // The missing file logs exactly one error. The record stays registered but holds no library.
    EXPECT_EQ(LinesContaining(LogRecorder::Instance().Take(Log::ERROR),
                              "File not found: nowhere/ghost.swl")
                  .size(),
              1u);
    ASSERT_NE(_manager->findRecord("ghost"), nullptr);
    EXPECT_EQ(_manager->findRecord("ghost")->getLibrary(), nullptr);
    EXPECT_EQ(_manager->createObject("ghost.thing"), nullptr);
    // Each attempt tries the file again, and each failure logs one more error.
    EXPECT_EQ(LogRecorder::Instance().Take(Log::ERROR).size(), 1u);

    // The record tries again once the file is there.
    Write("nowhere/ghost.swl", TestLibrarySpec(3, {"thing"}));
    EXPECT_NE(_manager->createObject("ghost.thing"), nullptr);
    // An unknown version is null without a message, and is tried again too.
    SwlFileSpec v9 = TestLibrarySpec(3, {});
    // Version 9 is not a known version. The file is then rewritten as version 2, which also needs
    // its PNG beside it (nine.png).
    v9.version = 9;
    Write("nine.swl", v9);
    _manager->addSource("nine", "nine");
    EXPECT_EQ(_manager->getLibrary("nine"), nullptr);
    Write("nine.swl", TestLibrarySpec(2, {"x"}));
    Write("nine.png", SmallPng(2, 2));
    EXPECT_NE(_manager->getLibrary("nine"), nullptr);
    EXPECT_TRUE(LogRecorder::Instance().Take(Log::ERROR).empty());
}

TEST_F(FlashResourceManagerTest, LibrariesShareTexturesAndEachHoldsAUse) {
    Write("art/common.png", SmallPng(8, 4));
    Write("art/x.swl", TestLibrarySpec(3, {"a"}, {"common.png"}));
    // y lists the same picture twice, so it gets two entries for one texture.
    Write("art/y.swl", TestLibrarySpec(3, {"b"}, {"common.png", "common.png"}));
    _manager->addSource("art/x", "x");
    _manager->addSource("art/y", "y");

    IFlashDisplayObject* a = _manager->createObject("x.a");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(_manager->getLibrary("y"), nullptr);
    const auto& xTextures = _manager->findRecord("x")->getTextures();
    const auto& yTextures = _manager->findRecord("y")->getTextures();
    ASSERT_EQ(xTextures.size(), 1u);
    ASSERT_EQ(yTextures.size(), 2u);
    Render::Texture* texture = xTextures.front().texture;
    EXPECT_EQ(yTextures.front().texture, texture);
    EXPECT_EQ(texture->GetName(), "art/common.png");
    EXPECT_EQ(ResourceManager::Instance().Find<Render::Texture>("art/common.png"), texture);
    // The use count is 3: one use for each entry across both libraries, 1 from x plus 2 from y.
    EXPECT_EQ(texture->GetUseCount(), 3);
    EXPECT_TRUE(texture->IsLoaded());
    const FlashTextureEntry& entry = xTextures.front();
    EXPECT_EQ(entry.width, 8.0f);
    EXPECT_EQ(entry.height, 4.0f);
    // top is 4 and bottom is 0: the entry's vertical edges are flipped against the picture's
    // 4-pixel height.
    EXPECT_EQ(entry.top, 4.0f);
    EXPECT_EQ(entry.left, 0.0f);
    EXPECT_EQ(entry.right, 8.0f);
    EXPECT_EQ(entry.bottom, 0.0f);

    // y has no objects: it goes; x's object keeps x and the texture loaded.
    a->addRef();
    _manager->cleanup();
    EXPECT_EQ(_manager->findRecord("y")->getLibrary(), nullptr);
    EXPECT_TRUE(_manager->findRecord("y")->getTextures().empty());
    EXPECT_NE(_manager->findRecord("x")->getLibrary(), nullptr);
    // y's two uses have ended, leaving only x's one use.
    EXPECT_EQ(texture->GetUseCount(), 1);
    EXPECT_TRUE(texture->IsLoaded());

    a->release();
    _manager->cleanup();
    EXPECT_EQ(_manager->findRecord("x")->getLibrary(), nullptr);
    EXPECT_EQ(texture->GetUseCount(), 0);
    EXPECT_FALSE(texture->IsLoaded());
    // The records stay: the next request opens the file again.
    EXPECT_NE(_manager->createObject("y.b"), nullptr);
    EXPECT_EQ(texture->GetUseCount(), 2);
}

TEST_F(FlashResourceManagerTest, CleanupKeepsLibrariesInUseAndUnloadsTheOthers) {
    Write("game.swl", TestLibrarySpec(2, {"ship"}));
    Write("game.png", SmallPng(4, 2));
    _manager->addSource("game", "game");
    IFlashDisplayObject* ship = _manager->createObject("game.ship");
    ASSERT_NE(ship, nullptr);
    ISwlLibrary* library = _manager->getLibrary("game");
    // The expected figure is the library's own usage plus the 4x2 texture at 4 bytes a pixel: 32
    // bytes.
    const int memory = library->getMemoryUsage() + 4 * 2 * 4;
    LogRecorder::Instance().Clear();

    ship->addRef();
    _manager->cleanup();
    EXPECT_EQ(_manager->getBytesInUse(), memory);
    std::vector<std::string> info = LogRecorder::Instance().Take(Log::INFO);
    // The log spells the word "Resouce". The opening figure reads 0 while the kept library counts
    // after cleanup, so "freed" comes out negative (-memory).
    EXPECT_EQ(LinesContaining(info, "Resouce manager cleanup"),
              std::vector<std::string>{"Resouce manager cleanup (0 bytes in use)"});
    EXPECT_TRUE(LinesContaining(info, "unload swllib").empty());
    EXPECT_EQ(LinesContaining(info, "After cleanup"),
              std::vector<std::string>{"After cleanup: " + std::to_string(memory) +
                                       " bytes in use (" + std::to_string(-memory) + " freed)"});

    ship->release();
    _manager->cleanup();
    EXPECT_EQ(_manager->getBytesInUse(), 0);
    info = LogRecorder::Instance().Take(Log::INFO);
    EXPECT_EQ(LinesContaining(info, "Resouce manager cleanup"),
              std::vector<std::string>{"Resouce manager cleanup (" + std::to_string(memory) +
                                       " bytes in use)"});
    // Once the ship is released, the second cleanup starts at the full figure, unloads game and
    // ends at 0.
    EXPECT_EQ(LinesContaining(info, "unload swllib"),
              std::vector<std::string>{"unload swllib: game"});
    EXPECT_EQ(LinesContaining(info, "After cleanup"),
              std::vector<std::string>{"After cleanup: 0 bytes in use (" + std::to_string(memory) +
                                       " freed)"});
}

TEST_F(FlashResourceManagerTest, TheEngineRegistryIsBuiltEmptyAndRunsAsACleanable) {
    Flash::FlashResourceManager& engine = Flash::FlashResourceManager::Instance();
    EXPECT_EQ(engine.getBytesInUse(), 0);
    EXPECT_EQ(engine.getLibrary("menu"), nullptr);
    LogRecorder::Instance().Clear();
    // The clean-up pass runs both registries; each starts its own cleanup there.
    CleanupAllCleanables();
    const std::vector<std::string> info = LogRecorder::Instance().Take(Log::INFO);
    // The engine's registry and the test's registry both log these same zero figures, so the
    // counts cover both.
    EXPECT_EQ(LinesContaining(info, "Resouce manager cleanup (0 bytes in use)").size(), 4u);
    EXPECT_EQ(LinesContaining(info, "After cleanup: 0 bytes in use (0 freed)").size(), 4u);
}

// A cleanable that starts a cleanup of the registry from inside the clean-up pass.
class NestedCleanup : public ICleanable {
public:
    // Holds only a reference, so the manager must outlive this object.
    explicit NestedCleanup(Flash::FlashResourceManager& manager) : _manager(manager) {}
    void cleanup() override {
        ++calls;
        _manager.cleanup();
    }
    int calls = 0;

private:
    Flash::FlashResourceManager& _manager;
};

TEST_F(FlashResourceManagerTest, ACleanupStartedInsideACleanupReturnsAtOnce) {
    NestedCleanup nested(*_manager);
    LogRecorder::Instance().Clear();
    // The cleanup runs the cleanables, and nested calls back into cleanup. The inner call returns
    // at once, so only one pair of lines is logged.
    _manager->cleanup();
    EXPECT_EQ(nested.calls, 2);  // once after each collection
    const std::vector<std::string> info = LogRecorder::Instance().Take(Log::INFO);
    // The registry itself, the engine's registry and the nested call log nothing more.
    EXPECT_EQ(LinesContaining(info, "Resouce manager cleanup").size(), 1u);
    EXPECT_EQ(LinesContaining(info, "After cleanup").size(), 1u);
}

TEST_F(FlashResourceManagerTest, TexturesThatCannotLoadKeepAnEntryAndNeverLeaveTheRoots) {
    // A real picture outside the file system's root, named by a climbing and by an
    // absolute path.
    testsupport::TempDir outside;
    WriteFileBytes(outside / "pic.png", SmallPng(2, 2));
    // outsideName is the temporary folder's last path part. climbing goes up from the file
    // system's root into that folder.
    const std::string outsideName = outside.Path().substr(outside.Path().rfind('/') + 1);
    const std::string climbing = "../" + outsideName + "/pic.png";
    const std::string absolute = outside / "pic.png";
    Write("inside/sub/pic.png", SmallPng(2, 2));
    Write("inside/evil.swl",
          TestLibrarySpec(3, {"s"}, {"../" + climbing, "sub\\pic.png", "missing.png"}));
    Write("root.swl", TestLibrarySpec(3, {"s"}, {absolute}));
    _manager->addSource("inside/evil", "evil");
    _manager->addSource("root", "root");

    testsupport::ReportRecorder reports;
    ASSERT_NE(_manager->getLibrary("evil"), nullptr);
    const auto& textures = _manager->findRecord("evil")->getTextures();
    ASSERT_EQ(textures.size(), 3u);
    auto entry = textures.begin();
    // The refused texture still gets an entry named by the joined path, but its size is 0 by 0.
    EXPECT_EQ(entry->texture->GetName(), "inside/../" + climbing);
    EXPECT_EQ(entry->width, 0.0f);
    EXPECT_EQ(entry->height, 0.0f);
    ++entry;
    EXPECT_EQ(entry->texture->GetName(), "inside/sub/pic.png");
    EXPECT_EQ(entry->width, 2.0f);
    ++entry;
    EXPECT_EQ(entry->width, 0.0f);
    EXPECT_TRUE(reports.HasTitle("Path must not be out of root directory"));
    // The messages name the file without its extension.
    EXPECT_TRUE(reports.HasMessage("ImageType not found for file: ../" + outsideName + "/pic"));
    EXPECT_TRUE(reports.HasMessage("ImageType not found for file: inside/missing"));
    EXPECT_TRUE(reports.HasTitle("Image must be loaded"));

    reports.Clear();
    ASSERT_NE(_manager->getLibrary("root"), nullptr);
    // An absolute name is refused too. Its entry stays at width 0, and the report names the full
    // path.
    EXPECT_EQ(_manager->findRecord("root")->getTextures().front().width, 0.0f);
    EXPECT_TRUE(reports.HasMessage("ImageType not found for file: " + outside.Path() + "/pic"));
}

}  // namespace
}  // namespace swltest
