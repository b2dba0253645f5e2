// Display objects inline in texts: an "img" tag whose source is a library path
// shows that object, sized by its bounds, at its place in the text, and a path
// that names no object is left out with a warning.
#include <gtest/gtest.h>

#include "Core/ResourceManager.h"
#include "Flash/SwlWriter.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/bindings/InlinedFlashObject.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/Text.h"
#include "Render/Texture.h"
#include "Support/LogRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using namespace swltest;

class InlinedFlashObjectTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        WidgetKit::SetUp();
        // "inline.box": a raster sprite of the whole red texture over (0, -10)-(20, 0).
        RasterRecordSpec box;
        box.rect[0] = 0.0f;
        box.rect[1] = -10.0f;
        box.rect[2] = 20.0f;
        box.rect[3] = 0.0f;
        SwlSymbolSpec symbol;
        symbol.name = "box";
        symbol.tag = "RAST";
        symbol.record = RasterSymbolRecord(box, 2);
        SwlFileSpec spec;
        spec.version = 2;
        spec.symbols = {symbol};
        WriteFileBytes(Dir() / "inline.swl", WriteSwl(spec));
        std::vector<uint8_t> red;
        for (int i = 0; i < 16; ++i) {
            red.insert(red.end(), {255, 0, 0, 255});
        }
        WriteFileBytes(Dir() / "inline.png", RgbaPng(4, 4, red));
        Flash::FlashResourceManager::Instance().addSource("inline", "inline");
    }
    void TearDown() override {
        Flash::FlashResourceManager::Instance().cleanup();
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::Text));
        WidgetKit::TearDown();
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::Texture));
    }
};

TEST_F(InlinedFlashObjectTest, TheObjectIsSizedByItsBoundsAndDrawnAtItsPlaceThenPutBack) {
    std::unique_ptr<freetype::InlinedObject> made(MakeInlinedFlashObject("inline.box"));
    auto* inlined = dynamic_cast<InlinedFlashObject*>(made.get());
    ASSERT_NE(inlined, nullptr);
    IFlashDisplayObject* object = inlined->GetObject();
    EXPECT_EQ(object->getRefCount(), 2);  // the collector's and the text's
    float width = 0.0f;
    float height = 0.0f;
    inlined->GetSize(width, height);
    EXPECT_EQ(width, 20.0f);
    EXPECT_EQ(height, 10.0f);
    object->setPosition(1.0f, 2.0f);
    Render::device->Clear(kBlack);
    inlined->Draw(30.0f, 40.0f, Color(10, 20, 30, 255));
    float x = 0.0f;
    float y = 0.0f;
    object->getPosition(x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_TRUE(object->getColor() == Color(10, 20, 30, 255));
    boost::intrusive_ptr<IGCRef> keep(object);
    made.reset();
    EXPECT_EQ(object->getRefCount(), 2);  // the collector's and keep

    EXPECT_EQ(MakeInlinedFlashObject("inline.absent"), nullptr);
    testsupport::LogRecorder::Instance().Clear();
}

TEST_F(InlinedFlashObjectTest, ATextWhoseMarkupInlinesADisplayObjectShowsIt) {
    UseKitFont();
    Render::Text* text = AddText("inlined", "{img src=inline.box}");
    Render::device->Clear(kBlack);
    text->Draw(FPoint(20.0f, 60.0f));
    EXPECT_GT(CountColor(IRect(0, 0, kScreenWidth, kScreenHeight), Color(255, 0, 0, 255)), 100);

    // A path that names no object is left out; the rest of the text is built.
    testsupport::LogRecorder::Instance().Clear();
    Render::Text* other = AddText("missing", "a{img src=inline.absent}b");
    Render::device->Clear(kBlack);
    other->Draw(FPoint(20.0f, 60.0f));
    EXPECT_EQ(CountColor(IRect(0, 0, kScreenWidth, kScreenHeight), Color(255, 0, 0, 255)), 0);
    EXPECT_GT(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);
    const std::vector<std::string> warnings = testsupport::LogRecorder::Instance().Take(Log::WARN);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Image 'inline.absent' can't be shown: no such display object");
}

}  // namespace
