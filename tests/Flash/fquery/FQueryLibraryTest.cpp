// fquery's "append" and "replace" with a library path: the object comes from the
// library registry ("library.symbol") and goes where the object form puts it.
// Textures load through the real device (a pbuffer).
#include <gtest/gtest.h>

#include "Core/ResourceManager.h"
#include "Flash/FQueryFixture.h"
#include "Flash/SwlTestSymbols.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/fquery/fquery.h"
#include "Render/Texture.h"
#include "Support/HeadlessGL.h"
#include "Support/LogRecorder.h"

namespace swltest {
namespace {

using flashtest::LeafUnder;
using flashtest::SpriteUnder;
using fquery::FQuerySelector;

// SetUp binds a 16 by 16 headless device, writes a library file "fqueryitems.swl" holding one
// symbol "item" (built by TestSymbolRecord with 6, which the width checks below expect) plus a 4
// by 2 PNG beside it, and registers the library as a source. TearDown undoes this.
class FQueryLibraryTest : public SwlTest {
protected:
    void SetUp() override {
        SwlTest::SetUp();
        // ASSERT_NO_FATAL_FAILURE makes a failed device bind stop SetUp here instead of letting
        // the library be written with no device.
        ASSERT_NO_FATAL_FAILURE(testsupport::BindHeadlessDevice(16, 16));
        SwlFileSpec spec;
        spec.version = 2;
        SwlSymbolSpec symbol;
        symbol.name = "item";
        symbol.record = TestSymbolRecord(6, "item");
        spec.symbols.push_back(symbol);
        Write("fqueryitems.swl", spec);
        Write("fqueryitems.png", SmallPng(4, 2));
        // Registering the source as "fqueryitems" is what lets the path "fqueryitems.item" below
        // resolve to the symbol.
        Flash::FlashResourceManager::Instance().addSource("fqueryitems", "fqueryitems");
    }
    void TearDown() override {
        // The collector and the library resources go first and the textures next; the device's GL
        // window is released only after the base teardown has run.
        FlashMarkSweep::shutdown();
        Flash::FlashResourceManager::Instance().cleanup();
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::Texture));
        SwlTest::TearDown();
        testsupport::GLDevice().ReleaseWindowGL();
        testsupport::LogRecorder::Instance().Clear();
    }
};

TEST_F(FQueryLibraryTest, AppendAndReplaceTakeTheirObjectFromTheLibrary) {
    IFlashSprite* root = SpriteUnder(nullptr, "root");
    IFlashSprite* a = SpriteUnder(root, "a");
    IFlashSprite* b = SpriteUnder(root, "b");
    IFlashDisplayObject* old = LeafUnder(root, "old");

    FQuerySelector targets(a);
    targets.add(b);
    // With two targets, append builds one object per target from the library path, so the test
    // expects two distinct objects, each parented under its own target.
    FQuerySelector added = targets.append(std::string("fqueryitems.item"));
    ASSERT_EQ(added.size(), 2);
    EXPECT_NE(added.at(0), added.at(1));
    EXPECT_EQ(added.at(0)->getParent(), a);
    EXPECT_EQ(added.at(1)->getParent(), b);
    EXPECT_FLOAT_EQ(TestObjectWidth(added.at(0)), 6.0f);
    EXPECT_FLOAT_EQ(TestObjectWidth(added.at(1)), 6.0f);

    FQuerySelector replaced(old);
    // Replacing the single element "old" puts the library object at old's index 2 under root,
    // after a and b, and the new object takes the name "old".
    replaced.replace(std::string("fqueryitems.item"));
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_NE(replaced.at(0), old);
    EXPECT_EQ(replaced.at(0)->getName(), "old");
    EXPECT_EQ(root->getChildAt(2), replaced.at(0));
    EXPECT_FLOAT_EQ(TestObjectWidth(replaced.at(0)), 6.0f);
    // No stack reference may remain after append and replace have run.
    EXPECT_EQ(FlashMarkSweep::getStackRefCount(), 0u);
}

}  // namespace
}  // namespace swltest
